#include "host/scene/Component.h"

#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace host {

Component::~Component() {
    if (Engine* e = Engine::TryCurrent()) {
        if (live_) e->OnComponentDead(*this);
        if (startQueued_) e->OnComponentDead(*this);
    }
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Refresh();
}

void Component::RunAwake() {
    awoken_ = true;
    Awake();
}

void Component::Refresh() {
    if (isDestroyed() && !live_) return;
    if (owner_->activeInHierarchy() && !awoken_ && !isDestroyed()) RunAwake();
    bool shouldLive = enabled_ && owner_->activeInHierarchy() && awoken_;
    if (shouldLive == live_) return;
    live_ = shouldLive;
    Engine& engine = Engine::Current();
    if (shouldLive) {
        engine.OnComponentLive(*this);
        if (!started_) engine.QueueStart(*this);
        OnEnable();
    } else {
        engine.OnComponentDead(*this);
        OnDisable();
    }
}

CancellationToken Component::destroyCancellationToken() {
    if (!destroyed_) destroyed_ = std::make_unique<CancellationSource>();
    if (tornDown_) destroyed_->Cancel();
    return destroyed_->token();
}

void Component::MarkDestroyed() {
    Object::MarkDestroyed();
    dead_ = true;
}

void Component::Teardown() {
    RunTeardownHooks();
    owner_->RemoveComponent(this);
}

void Component::RunTeardownHooks() {
    if (tornDown_) return;
    tornDown_ = true;
    if (live_) {
        live_ = false;
        Engine::Current().OnComponentDead(*this);
        OnDisable();
    }
    if (awoken_) {
        awoken_ = false;
        OnDestroy();
    }
    if (destroyed_) destroyed_->Cancel();
}

}  // namespace host

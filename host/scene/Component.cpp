/*
 * Keeps a component's hooks in step with its enabled flag and its scene object's active state.
 * Refresh switches it between live and not live, and teardown runs the closing hooks once. The
 * engine's lists are updated before OnEnable or OnDisable runs, so they already match inside the
 * hook.
 */
#include "host/scene/Component.h"

#include "host/log/Guarded.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
Component::~Component() {
    if (Engine* e = Engine::TryCurrent()) {
        if (live_) e->OnComponentDead(*this);
        // The call above also clears startQueued_, so this one serves a component that is queued
        // but not live.
        if (startQueued_) e->OnComponentDead(*this);
    }
}

Transform& Component::transform() const {
    return owner_->transform();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Refresh();
}

void Component::RunAwake() {
    // Set first, so a Refresh triggered by Awake does not call it again.
    awoken_ = true;
    Guarded([this] { Awake(); });
}

void Component::Refresh() {
    if (isDestroyed() && !live_) return;
    SceneObject::WalkScope walk(*owner_);
    if (owner_->activeInHierarchy() && !awoken_ && !isDestroyed()) RunAwake();
    // Computed after Awake, which may have changed enabled_ or already made the component live.
    bool shouldLive = enabled_ && owner_->activeInHierarchy() && awoken_;
    if (shouldLive == live_) return;
    live_ = shouldLive;
    Engine& engine = Engine::Current();
    if (shouldLive) {
        engine.OnComponentLive(*this);
        if (!started_) engine.QueueStart(*this);
        Guarded([this] { OnEnable(); });
    } else {
        engine.OnComponentDead(*this);
        Guarded([this] { OnDisable(); });
    }
}

CancellationToken Component::destroyCancellationToken() {
    if (!destroyed_) destroyed_ = std::make_unique<CancellationSource>();
    // A token first requested after teardown is already cancelled.
    if (tornDown_) destroyed_->Cancel();
    return destroyed_->token();
}

void Component::MarkDestroyed() {
    Object::MarkDestroyed();
    dead_ = true;
    if (!live_) return;
    if (Engine* engine = Engine::TryCurrent()) engine->OnComponentDestroyed(*this);
}

void Component::Teardown() {
    RunTeardownHooks();
    if (owner_->IsWalked()) {
        // A hook of this component or a walk over its object is still running.
        if (Engine* engine = Engine::TryCurrent()) engine->QueueDestroy(*this, engine->time().time);
        return;
    }
    owner_->RemoveComponent(this);
}

void Component::RunTeardownHooks() {
    // A teardown postponed by the queue comes through here again; the flag keeps the hooks from
    // running twice.
    if (tornDown_) return;
    tornDown_ = true;
    SceneObject::WalkScope walk(*owner_);
    if (live_) {
        live_ = false;
        Engine::Current().OnComponentDead(*this);
        Guarded([this] { OnDisable(); });
    }
    if (awoken_) {
        awoken_ = false;
        Guarded([this] { OnDestroy(); });
    }
    if (destroyed_) Guarded([this] { destroyed_->Cancel(); });
}

}  // namespace resident::host

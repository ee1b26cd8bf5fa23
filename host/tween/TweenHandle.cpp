#include "host/tween/TweenHandle.h"

#include "host/scene/SceneObject.h"
#include "host/tween/TweenRunner.h"

namespace resident::host {

std::shared_ptr<detail::TweenEntry> TweenHandle::Live() const {
    auto entry = entry_.lock();
    return entry && entry->active ? entry : nullptr;
}

bool TweenHandle::isActive() const {
    return Live() != nullptr;
}

void TweenHandle::Kill() {
    auto entry = Live();
    if (!entry) return;
    entry->active = false;
    // Captured state goes now, not when the runner next compacts.
    entry->onComplete = nullptr;
    entry->getter = nullptr;
    entry->setter = nullptr;
}

TweenHandle& TweenHandle::SetLink(SceneObject* object) {
    if (auto entry = Live()) {
        entry->link = object;
        entry->linked = object != nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto entry = Live()) entry->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) {
    auto entry = Live();
    if (!entry) return *this;
    TimeBase base = ignoreTimeScale ? TimeBase::Unscaled : TimeBase::Game;
    if (base == entry->base) return *this;
    // Keep the time already elapsed, measured on the new base from here on.
    double elapsed = Time::Now(entry->base) - entry->startTime;
    entry->base = base;
    entry->startTime = Time::Now(base) - elapsed;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto entry = Live()) {
        // A delayed call keeps its own callback; this one runs after it.
        if (entry->setter || !entry->onComplete) {
            entry->onComplete = std::move(callback);
        } else {
            entry->onComplete = [first = std::move(entry->onComplete), then = std::move(callback)] {
                first();
                then();
            };
        }
    }
    return *this;
}

}  // namespace resident::host

#pragma once

#include <functional>
#include <memory>

#include "host/tween/Ease.h"

namespace resident::host {

class SceneObject;

namespace detail {
struct TweenEntry;
}

// Controls a delayed call or tween after it was created. The handle does not
// keep the tween alive: once it completed or was killed, isActive() is false
// and the setters do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenEntry> entry) : entry_(std::move(entry)) {}

    bool isActive() const;
    // Drops the tween without running its callbacks.
    void Kill();
    // The tween is dropped as soon as `object` is destroyed.
    TweenHandle& SetLink(SceneObject* object);
    TweenHandle& SetLink(SceneObject& object) { return SetLink(&object); }
    TweenHandle& SetEase(Ease ease);
    // Measures time unscaled (true) or on scaled game time (false), from now on.
    TweenHandle& SetUpdate(bool ignoreTimeScale);
    TweenHandle& OnComplete(std::function<void()> callback);

private:
    std::shared_ptr<detail::TweenEntry> Live() const;
    std::weak_ptr<detail::TweenEntry> entry_;
};

}  // namespace resident::host

#pragma once

#include <functional>

#include "host/tween/TweenHandle.h"

namespace resident::host {

class SceneObject;

// Entry point of the tween runtime of the running engine.
class Tween {
public:
    // Reserves room for `capacity` simultaneous tweens; calling it again is harmless.
    static void Init(int capacity);
    static int capacity();
    // Calls `callback` once `delay` seconds have passed, in the update of a
    // later frame (never inside this call, even for a zero delay).
    static TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
    // As above; the call is dropped when `link` is destroyed first.
    static TweenHandle DelayedCall(SceneObject* link, float delay, std::function<void()> callback,
                                   bool ignoreTimeScale = true);
    // Moves a float from its value when the tween first updates to `endValue`
    // over `duration` seconds of game time.
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                          float duration);
    static void KillAll();
    static std::size_t activeCount();
    // The root object the runtime lives on, or null before the first tween.
    static SceneObject* runtimeObject();
};

}  // namespace resident::host

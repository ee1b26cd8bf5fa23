/*
 * Computes a target position late in each frame and moves the rig to it, by a snap or a smoothed
 * step. ForceSync and ForeceReset only raise the flag that makes the next step a snap.
 */
#include "render/CameraFollow.h"

#include <algorithm>

#include "host/animation/Animation.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "registry/GameRegistry.h"

namespace resident {

void CameraFollow::Awake() {
    _Origin = transform().position();
    GameRegistry::Follow = host::Ref<CameraFollow>(this);
}

void CameraFollow::LateUpdate() {
    if (host::SceneObject* target = Follow.get()) {
        const host::Vec3 at = target->transform().position();
        // The target's height is ignored, so its jumps do not lift the rig.
        _TargetPos = {at.x + _Origin.x, _Origin.y, at.z + _Origin.z};
        if (_NotInited) {
            transform().setPosition(_TargetPos + _InitOffset);
            _NotInited = false;
        } else {
            // Smoothing 5 and a 0.02 s frame cover a tenth of the way; the clamp stops the rig at
            // the target on long frames.
            const float t = std::clamp(Smoothing * host::Time::deltaTime(), 0.0f, 1.0f);
            transform().setPosition(host::Vec3::Lerp(transform().position(), _TargetPos, t));
        }
    }
    if (DoShake) {
        Shake();
        // Cleared whether or not the clip played, so one request makes one attempt.
        DoShake = false;
    }
}

void CameraFollow::Shake() {
    // Without the clip nothing shakes, so nothing says it did.
    auto* animation = GetComponent<host::Animation>();
    if (!animation || !animation->Play(ShakeClipName)) return;
    _Shaking = true;
}

void CameraFollow::ForceSync(float z) {
    _InitOffset = {0, 0, z};
    _NotInited = true;
}

void CameraFollow::ForeceReset(host::Vec3 diff) {
    transform().setPosition(transform().position() - diff);
    _NotInited = true;
}

}  // namespace resident

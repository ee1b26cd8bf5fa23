#pragma once

#include "host/math/Vector.h"
#include "host/scene/Component.h"

namespace resident {

namespace host {
class Camera;
class SceneObject;
}  // namespace host

// Makes a camera rig trail a target on the ground plane: the target's x and
// z plus the rig's offset at creation, at the rig's own height. The first
// late update after creation or a reset snaps; the others move a fraction
// Smoothing × frame time of the way. A requested shake plays the clip
// "anim_cam_shake" on the rig's animation component. The rig registers itself
// as the start-up controller's Follow reference.
class CameraFollow final : public host::Component {
public:
    static constexpr const char* ShakeClipName = "anim_cam_shake";

    host::Ref<host::SceneObject> Follow;
    host::Vec3 _Origin;
    host::Vec3 _TargetPos;
    bool _NotInited = true;
    float Smoothing = 5;
    float ShakeFac = 0;
    bool DoShake = false;
    bool _Shaking = false;
    host::Vec3 _InitOffset;
    host::Ref<host::Camera> Camera;
    host::Ref<host::SceneObject> Sky;

    void Shake();
    // The next late update snaps, `z` beyond the target's depth.
    void ForceSync(float z);
    // Moves the rig back by `diff` now; the next late update snaps to the target.
    void ForeceReset(host::Vec3 diff);

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace resident

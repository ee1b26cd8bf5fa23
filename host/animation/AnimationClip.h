#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Curve.h"
#include "host/object/Object.h"

namespace resident::host {

class Transform;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

// Which transform value a curve drives.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
};

// One curve of a clip: the object it drives by its path of child names from
// the animated object ("" is the object itself) and the value.
struct AnimationBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    Curve curve;
};

// Keyframed transform curves played by an Animation component. The JSON form
// (asset type "animationclip", files ".anim"):
//   {"name": "anim_cam_shake", "length": 0.3, "wrapMode": "Once",
//    "curves": [{"path": "Camera", "property": "localPosition.x",
//                "keys": [[0, 0], [0.1, 0.2], [0.3, 0]]}]}
// Properties: localPosition, localEulerAngles and localScale, each .x/.y/.z.
// Keys are [time, value] pairs in ascending time within [0, length].
class AnimationClip final : public Object {
public:
    AnimationClip(std::string name, float length, WrapMode wrapMode, std::vector<AnimationBinding> bindings);

    // Throws InvalidDataError "<document>: <path>: <problem>".
    static std::unique_ptr<AnimationClip> Parse(std::string_view json, std::string_view document);
    static std::string_view PropertyName(AnimatedProperty property);

    float length() const { return length_; }
    WrapMode wrapMode() const { return wrapMode_; }
    const std::vector<AnimationBinding>& bindings() const { return bindings_; }
    // Writes every curve's value at `time` (seconds into the clip) to the objects under `root`.
    void SampleAnimation(Transform& root, float time) const;

private:
    float length_;
    WrapMode wrapMode_;
    std::vector<AnimationBinding> bindings_;
};

}  // namespace resident::host

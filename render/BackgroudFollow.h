#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "host/math/Vector.h"
#include "host/object/RecordField.h"
#include "host/scene/Component.h"

namespace resident {

namespace host {
class SceneObject;
}

// One parallax layer of a background.
struct BackgroudInfo {
    host::Ref<host::SceneObject> Obj;
    float Smooth = 7.5f;  // smoothing rate per second
    static auto RecordFields() {
        return std::make_tuple(host::RecordField{"Obj", &BackgroudInfo::Obj},
                               host::RecordField{"Smooth", &BackgroudInfo::Smooth});
    }
};

// A cloud drifting right across the sky, wrapping at ±LimitX.
struct CloudInfo {
    host::Ref<host::SceneObject> Cloud;
    float Speed = 0.75f;  // local units per second
    float LimitX = 14;
    static auto RecordFields() {
        return std::make_tuple(host::RecordField{"Cloud", &CloudInfo::Cloud},
                               host::RecordField{"Speed", &CloudInfo::Speed},
                               host::RecordField{"LimitX", &CloudInfo::LimitX});
    }
};

// A placement recorded for one field-of-view preset.
struct CameraDistanceInfo {
    std::int32_t Index = 0;
    host::Vec3 Pos;
    host::Vec3 Scale{1, 1, 1};
    static auto RecordFields() {
        return std::make_tuple(host::RecordField{"Index", &CameraDistanceInfo::Index},
                               host::RecordField{"Pos", &CameraDistanceInfo::Pos},
                               host::RecordField{"Scale", &CameraDistanceInfo::Scale});
    }
};

// Shifts each layer of a background against the sideways movement of its
// root, by DeltaX for the nearest layer and 0.4 times less for each one
// deeper, smoothing every layer toward its target; clouds drift and wrap.
// With the root back at its start nothing moves.
class BackgroudFollow final : public host::Component {
public:
    static constexpr float DepthFactor = 0.4f;

    std::vector<BackgroudInfo> BackgroudInfos;  // nearest first
    float DeltaX = 0.25f;
    std::vector<CloudInfo> CloudInfos;
    std::vector<CameraDistanceInfo> CameraDistanceInfos;

    // Each layer's local x at start, by its object.
    const std::map<std::int32_t, float>& _defaultX() const { return defaultX_; }
    host::Vec3 _rootPos() const { return rootPos_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    std::map<std::int32_t, float> defaultX_;
    host::Vec3 rootPos_;
};

}  // namespace resident

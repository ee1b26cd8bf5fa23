#pragma once

#include <cstdint>

#include "host/scene/Component.h"

namespace resident {

namespace host {
class Camera;
}

// Turns the shaders' shadow switch "_ShadowEnable" to ShadowFlag while its
// camera renders and back to 0 when that camera is done; other cameras are
// left alone. On the main camera it also publishes "_CameraPos" every frame.
class ShadowRenderFlag final : public host::Component {
public:
    static constexpr const char* ShadowEnableName = "_ShadowEnable";
    static constexpr const char* CameraPosName = "_CameraPos";

    float ShadowFlag = 0;
    host::Ref<host::Camera> OwnerCam;
    bool IsMain = false;

protected:
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void Unsubscribe();

    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
};

}  // namespace resident

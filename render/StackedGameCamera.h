#pragma once

#include <string_view>
#include <vector>

#include "host/math/Rect.h"
#include "host/scene/Component.h"
#include "host/scene/ServiceSlot.h"
#include "render/GameCameraType.h"

namespace resident {

namespace host {
class Camera;
}

class StackedGameCamera;

// The camera stack's process-wide lists, kept by the running engine.
struct CameraStackState final : host::EngineService {
    explicit CameraStackState(host::Engine&) {}
    std::vector<StackedGameCamera*> Cameras;
    host::Ref<host::Camera> CurrentBaseCamera;
    bool CurrentBaseCameraIsBattleCamera = false;
    std::vector<host::Ref<host::Camera>> CurrentOverlayCamera;
};

// Declares its camera's role in the stack: of the eligible base cameras the
// one with the highest Layer is active and base, the others are deactivated;
// every eligible overlay camera is stacked on it in ascending Layer. With no
// base camera the lowest overlay becomes the base. The decision runs again
// whenever one of these components is enabled, disabled, destroyed or
// force-disabled; opening and closing cameras re-enters it through those
// hooks, and every pass recomputes from scratch, so the nesting settles.
class StackedGameCamera final : public host::Component {
public:
    // Every live component, in creation order.
    static inline host::ServiceSlot<CameraStackState, &CameraStackState::Cameras> Cameras;
    static inline host::ServiceSlot<CameraStackState, &CameraStackState::CurrentBaseCamera> CurrentBaseCamera;
    static inline host::ServiceSlot<CameraStackState, &CameraStackState::CurrentBaseCameraIsBattleCamera>
        CurrentBaseCameraIsBattleCamera;
    static inline host::ServiceSlot<CameraStackState, &CameraStackState::CurrentOverlayCamera> CurrentOverlayCamera;

    host::Rect ViewPortRect{0, 0, 1, 1};
    bool ApplyViewPort = false;
    GameCameraType CameraType = GameCameraType::BaseCamera;
    std::int32_t Layer = 0;
    bool ForceDisable = false;

    host::Camera* Camera() const;
    void SetDisable(bool disable);
    void UpdateCameraInEditor();

    static void UpdateCameras();
    static void CloseCamera(StackedGameCamera* gameCamera);
    static void OpenCamera(StackedGameCamera* gameCamera);
    static bool IsParentDisable(const StackedGameCamera* gameCamera);
    static void Log(std::string_view msg);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    mutable host::Ref<host::Camera> _camera;
};

}  // namespace resident

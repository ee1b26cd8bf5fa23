#pragma once

#include "host/scene/Component.h"

namespace resident {

namespace host {
class Camera;
class RenderTexture;
class SceneObject;
}  // namespace host

// Marks the camera, target and ground of the planar shadows for the game
// logic, and registers itself as the start-up controller's ShadowCamera reference.
class PlanarShaowCamera final : public host::Component {
public:
    host::Ref<host::Camera> ShadowCamera;
    host::Ref<host::RenderTexture> RenderTexture;
    host::Ref<host::SceneObject> Ground;

protected:
    void Awake() override;
};

}  // namespace resident

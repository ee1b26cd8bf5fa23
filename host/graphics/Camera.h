#pragma once

#include <vector>

#include "host/math/Color.h"
#include "host/math/Matrix4.h"
#include "host/math/Rect.h"
#include "host/scene/Component.h"

namespace resident::host {

class RenderTexture;

enum class CameraRenderType { Base, Overlay };
enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

// A camera looks along its transform's forward axis (+z), with +x right and
// +y up on screen. A base camera clears and draws, then draws its overlay
// stack on top; overlay cameras only draw as part of some base's stack.
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    Rect rect{0, 0, 1, 1};          // viewport in normalised target units
    float depth = 0;                // base cameras render in ascending depth
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0, 0, 0, 1};
    CameraRenderType renderType = CameraRenderType::Base;
    int cullingMask = -1;
    // Drawn into instead of the pipeline's screen target; referenced, not owned.
    RenderTexture* targetTexture = nullptr;

    std::vector<Ref<Camera>>& cameraStack() { return stack_; }
    const std::vector<Ref<Camera>>& cameraStack() const { return stack_; }

    // The first enabled camera tagged "MainCamera".
    static Camera* main();

    Vec3 position() const;
    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;

    // World to GL eye space (eye looks down −z).
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix(float aspect) const;
    // Viewport in pixels of a target of that size.
    Rect pixelRect(int targetWidth, int targetHeight) const;
    // World point to normalised viewport coordinates (0..1 over the viewport), z = eye distance.
    Vec3 WorldToViewportPoint(Vec3 world, float aspect) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Ref<Camera>> stack_;
};

}  // namespace resident::host

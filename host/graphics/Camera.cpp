/*
 * Turns a camera's transform and lens fields into view and projection matrices and a pixel
 * rectangle, and keeps the camera registered with the render pipeline while it is enabled. Nothing
 * is cached, so a changed field or transform shows in the next call. WorldToViewportPoint chains
 * the view and projection matrices, and main() searches the pipeline's camera list.
 */
#include "host/graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/graphics/RenderPipeline.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident::host {

void Camera::OnEnable() {
    Engine::Current().Service<RenderPipeline>().RegisterCamera(*this);
}

void Camera::OnDisable() {
    Engine::Current().Service<RenderPipeline>().UnregisterCamera(*this);
}

Camera* Camera::main() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    for (Camera* c : engine->Service<RenderPipeline>().cameras())
        if (c->sceneObject().tag == "MainCamera") return c;
    return nullptr;
}

Vec3 Camera::position() const {
    return transform().position();
}
Vec3 Camera::right() const {
    return transform().right();
}
Vec3 Camera::up() const {
    return transform().up();
}
Vec3 Camera::forward() const {
    return transform().forward();
}

Matrix4 Camera::worldToCameraMatrix() const {
    Matrix4 move = Matrix4::TRS(-position(), Quaternion::identity(), Vec3::one());
    Matrix4 unrotate = Matrix4::TRS({}, transform().rotation().inverse(), Vec3::one());
    // +z forward in the scene is −z in GL's eye space.
    Matrix4 flip = Matrix4::TRS({}, Quaternion::identity(), {1, 1, -1});
    // Applied right to left: move the camera to the origin, undo its rotation, then flip z. The
    // transform's scale is left out, so it cannot stretch the view.
    return flip * unrotate * move;
}

Matrix4 Camera::projectionMatrix(float aspect) const {
    Matrix4 p;
    float n = nearClipPlane, f = farClipPlane;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        // Each inner brace is a column. With orthographicSize 5 and aspect 2, x = ±10 and y = ±5
        // land on the clip edges ±1.
        p.m = {{{1 / w, 0, 0, 0}, {0, 1 / h, 0, 0}, {0, 0, -2 / (f - n), 0}, {0, 0, -(f + n) / (f - n), 1}}};
        return p;
    }
    // Dividing by 360 halves the angle while converting to radians: 60 degrees gives 1 / tan(30°),
    // about 1.73.
    float t = 1.0f / std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
    p.m = {{{t / aspect, 0, 0, 0}, {0, t, 0, 0}, {0, 0, -(f + n) / (f - n), -1}, {0, 0, -2 * f * n / (f - n), 0}}};
    return p;
}

Rect Camera::pixelRect(int targetWidth, int targetHeight) const {
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    // Edges are rounded, not the size, so neighbouring viewports meet without a gap: a split at
    // 0.5 of 101 pixels is 51 for both.
    return Rect::MinMax({std::round(x0 * targetWidth), std::round(y0 * targetHeight)},
                        {std::round(x1 * targetWidth), std::round(y1 * targetHeight)});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world, float aspect) const {
    Vec4 eye = worldToCameraMatrix() * Vec4{world, 1};
    Vec4 clip = projectionMatrix(aspect) * eye;
    // In perspective w equals -eye.z, so it is zero in the camera's own plane, where the divide
    // has no result. Behind the camera the returned z is negative.
    if (clip.w == 0) return {0, 0, -eye.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, -eye.z};
}

}  // namespace resident::host

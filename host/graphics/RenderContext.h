#pragma once

#include "host/math/Matrix4.h"

namespace resident::host {

class Camera;
class CommandList;
class Material;
class PropertyBlock;

// Executes recorded draws for the camera being rendered. Shaders receive the
// camera as host_MatrixV, host_MatrixP and host_MatrixVP, the draw's transform
// as host_ObjectToWorld and, for instanced mesh draws, host_InstanceMatrices[].
// ShaderGlobals reach every float and vec4 uniform of the same name; a
// material's or a draw's own value of that name takes precedence.
class RenderContext {
public:
    RenderContext() = default;
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void SetCamera(const Camera* camera, float aspect);
    // Draws without a camera (screen overlays) use these matrices; camera() is null then.
    void SetMatrices(const Matrix4& view, const Matrix4& projection);
    const Camera* camera() const { return camera_; }
    void ExecuteCommandList(const CommandList& list);

    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    bool BindMaterial(const Material& material, const PropertyBlock* properties, const Matrix4& objectToWorld);
    const Camera* camera_ = nullptr;
    Matrix4 view_;
    Matrix4 projection_;
    Matrix4 viewProjection_;
    unsigned emptyVao_ = 0;
    int drawCalls_ = 0;
};

}  // namespace resident::host

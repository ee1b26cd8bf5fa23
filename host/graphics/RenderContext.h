#pragma once

#include <span>
#include <vector>

#include "host/graphics/CommandList.h"
#include "host/graphics/DrawSettings.h"
#include "host/math/Matrix4.h"

namespace resident::host {

class Camera;
class Material;
class PropertyBlock;
class Renderer;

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
    // Draws the culled renderers the filter takes, sorted as the settings say,
    // for the camera set last. `state` replaces what the shaders ask for while
    // they draw. The `extra` draws sort in among the renderers (those whose
    // queue the filter takes) and run in their place.
    void DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing, const FilteringSettings& filtering,
                       const RenderStateBlock* state = nullptr, std::span<const SortedDraw> extra = {});
    // Whether the filter and the drawing settings take this renderer.
    static bool Accepts(const Renderer& renderer, const DrawingSettings& drawing, const FilteringSettings& filtering);

    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    bool BindMaterial(const Material& material, const PropertyBlock* properties, const Matrix4& objectToWorld);
    struct SortItem {
        int layer;
        int order;
        int queue;
        float distance;
        Renderer* renderer;
        const SortedDraw* draw;
        std::size_t index;  // place in the list before sorting, so equal keys keep their order
    };
    void Sort(SortingCriteria criteria);

    const Camera* camera_ = nullptr;
    const RenderStateBlock* stateOverride_ = nullptr;
    std::vector<SortItem> items_;
    CommandList sorted_{"DrawRenderers"};
    Matrix4 view_;
    Matrix4 projection_;
    Matrix4 viewProjection_;
    unsigned emptyVao_ = 0;
    int drawCalls_ = 0;
};

}  // namespace resident::host

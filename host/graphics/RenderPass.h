namespace resident {

#pragma once

namespace host {

class Camera;
class RenderContext;
struct CullingResults;

// Points of a camera's rendering where passes run, in order.
enum class RenderPassEvent {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    AfterRendering = 1000,
};

// What a pass knows about the camera being rendered.
struct RenderingData {
    Camera* camera = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    // The renderers the camera sees, for passes that draw renderers.
    const CullingResults* cullResults = nullptr;
};

// One step a renderer feature inserts into a camera's rendering.
class RenderPass {
public:
    virtual ~RenderPass() = default;
    virtual void Execute(RenderContext& context, const RenderingData& data) = 0;
    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
};

}  // namespace host

}  // namespace resident

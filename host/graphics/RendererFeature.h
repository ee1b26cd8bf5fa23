namespace resident {

#pragma once

namespace host {

class CameraRenderer;
struct RenderingData;

// A plug-in of the render pipeline: created once when added, then asked once
// per camera being rendered which passes to enqueue.
class RendererFeature {
public:
    virtual ~RendererFeature() = default;
    virtual void Create() = 0;
    virtual void AddRenderPasses(CameraRenderer& renderer, const RenderingData& data) = 0;
    bool isActive = true;
};

}  // namespace host

}  // namespace resident

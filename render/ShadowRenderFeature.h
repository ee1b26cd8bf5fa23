#pragma once

#include <memory>

#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderPass.h"
#include "host/graphics/RendererFeature.h"

namespace resident {

// A pipeline feature whose pass runs after the opaque geometry of every
// camera and draws nothing; the shadows are the shaders' own work.
class ShadowRenderFeature final : public host::RendererFeature {
public:
    class ShadowDrawPass final : public host::RenderPass {
    public:
        host::FilteringSettings m_FilteringSettings;
        void Setup() {}
        void Execute(host::RenderContext& context, const host::RenderingData& data) override;
        void Cleanup() {}
    };

    void Create() override;
    void AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData& data) override;
    ShadowDrawPass* pass() const { return pass_.get(); }

private:
    std::unique_ptr<ShadowDrawPass> pass_;
};

}  // namespace resident

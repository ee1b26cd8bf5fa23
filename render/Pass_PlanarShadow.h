#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderPass.h"
#include "render/FilterSettings.h"

namespace resident::Game::Render {

// Draws the renderers of a layer and queue again with an override material,
// optionally with a depth state of its own; game code constructs it and
// enqueues it from a feature of its own.
class Pass_PlanarShadow final : public host::RenderPass {
public:
    Pass_PlanarShadow(std::string_view profilerTag, host::RenderPassEvent renderPassEvent,
                      const FilterSettings& filterSettings);

    void SetDepthState(bool writeEnabled, host::CompareFunction function);
    const host::Material* overrideMaterial() const { return overrideMaterial_; }
    void setOverrideMaterial(const host::Material* material) { overrideMaterial_ = material; }
    void Execute(host::RenderContext& context, const host::RenderingData& data) override;

    // The rendering layer a filter's RenderingLayerMask (counted from 1) selects.
    static std::uint32_t RenderingLayerBit(std::uint32_t renderingLayerMask);

    const std::string& profilerTag() const { return profilerTag_; }
    host::RenderStateBlock m_RenderStateBlock;
    RenderQueueType m_renderQueueType;
    host::FilteringSettings m_FilteringSettings;
    std::vector<std::string> m_ShaderTagIdList;

private:
    std::string profilerTag_;
    const host::Material* overrideMaterial_ = nullptr;
};

}  // namespace resident::Game::Render

/*
 * Sets up one draw call that repeats already culled renderers with a different material. The
 * constructor turns the filter settings into a queue range, a layer mask and a single rendering
 * layer bit, SetDepthState may add a depth override, and Execute hands it all to the context.
 */
#include "render/Pass_PlanarShadow.h"

#include "host/graphics/RenderContext.h"

namespace resident::Game::Render {

// Layers count from 1: 3 gives 1u << 2 = 4, and 33 wraps round to bit 0 again.
std::uint32_t Pass_PlanarShadow::RenderingLayerBit(std::uint32_t renderingLayerMask) {
    // Unsigned, so a mask of 0 wraps to the last layer instead of shifting by a negative count.
    return 1u << ((renderingLayerMask - 1u) % 32u);
}

Pass_PlanarShadow::Pass_PlanarShadow(std::string_view profilerTag, host::RenderPassEvent event,
                                     const FilterSettings& filterSettings)
    : m_renderQueueType(filterSettings.RenderQueueType),
      m_ShaderTagIdList{host::kDefaultUnlitPassTag},
      profilerTag_(profilerTag) {
    renderPassEvent = event;
    // The queue type is read again in Execute for the sort order, so the two choices must stay in
    // step.
    m_FilteringSettings.renderQueueRange = m_renderQueueType == RenderQueueType::Transparent
                                               ? host::RenderQueueRange::transparent()
                                               : host::RenderQueueRange::opaque();
    m_FilteringSettings.layerMask = filterSettings.LayerMask;
    m_FilteringSettings.renderingLayerMask = RenderingLayerBit(filterSettings.RenderingLayerMask);
}

void Pass_PlanarShadow::SetDepthState(bool writeEnabled, host::CompareFunction function) {
    // OR keeps override flags that are already set; without the Depth flag the state stored below
    // is not marked as an override.
    m_RenderStateBlock.mask |= host::RenderStateBlock::Depth;
    m_RenderStateBlock.depthState = {writeEnabled, function};
}

void Pass_PlanarShadow::Execute(host::RenderContext& context, const host::RenderingData& data) {
    if (!data.cullResults) return;
    host::DrawingSettings drawing;
    drawing.shaderPassNames = m_ShaderTagIdList;
    drawing.sortingCriteria = m_renderQueueType == RenderQueueType::Transparent
                                  ? host::SortingCriteria::CommonTransparent
                                  : host::SortingCriteria::CommonOpaque;
    // Not owned: the material must outlive its use here, and it is null until setOverrideMaterial
    // is called.
    drawing.overrideMaterial = overrideMaterial_;
    context.DrawRenderers(*data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
}

}  // namespace resident::Game::Render

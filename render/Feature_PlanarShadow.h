#pragma once

#include <vector>

#include "host/graphics/DrawSettings.h"
#include "host/graphics/RenderPass.h"
#include "host/graphics/RendererFeature.h"
#include "render/FilterSettings.h"

namespace resident::Game::Render {

class Pass_PlanarShadow;

// Carries the planar-shadow settings content authors set; it adds no pass of
// its own (game code builds Pass_PlanarShadow from these settings).
class Feature_PlanarShadow final : public host::RendererFeature {
public:
    host::RenderPassEvent Event = host::RenderPassEvent::AfterRenderingOpaques;
    FilterSettings filterSettings;
    const host::Material* material = nullptr;
    std::vector<Pass_PlanarShadow*> passes;
    bool overrideDepthState = false;
    host::CompareFunction depthCompareFunction = host::CompareFunction::LessEqual;
    bool enableWrite = true;
    std::vector<Pass_PlanarShadow*> m_ScriptablePasses;

    Feature_PlanarShadow() { m_ScriptablePasses.reserve(1); }
    void Create() override;
    void AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData& data) override;
};

}  // namespace resident::Game::Render

#pragma once

#include <memory>
#include <string_view>

#include "host/graphics/RenderPass.h"
#include "host/graphics/RendererFeature.h"

namespace resident::Game::FloatingText {

// Puts combat text over the battle's transparent effects: one pass per
// camera that some prepared renderer targets.
class FloatingTextRendererFeature final : public host::RendererFeature {
public:
    class FloatingTextRenderPass final : public host::RenderPass {
    public:
        static constexpr std::string_view CommandListName = "GPU Damage Text After Battle Effects";
        void Execute(host::RenderContext& context, const host::RenderingData& data) override;
    };

    void Create() override;
    void AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData& data) override;
    FloatingTextRenderPass* Pass() const { return _pass.get(); }

private:
    std::unique_ptr<FloatingTextRenderPass> _pass;
};

}  // namespace resident::Game::FloatingText

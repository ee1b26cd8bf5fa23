/*
 * Hooks prepared floating text into a camera's rendering. A single pass object is made up front,
 * queued for cameras that have batches waiting, and asks the renderers for their draws when it
 * executes.
 */
#include "floatingtext/FloatingTextRendererFeature.h"

#include "floatingtext/FloatingTextRenderer.h"
#include "host/graphics/CameraRenderer.h"
#include "host/graphics/CommandListPool.h"
#include "host/graphics/RenderContext.h"

namespace resident::Game::FloatingText {

void FloatingTextRendererFeature::Create() {
    _pass = std::make_unique<FloatingTextRenderPass>();
    _pass->renderPassEvent = host::RenderPassEvent::AfterRenderingTransparents;
}

void FloatingTextRendererFeature::AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData& data) {
    // The renderer receives a raw pointer, so the feature must outlive the queued pass.
    if (_pass && FloatingTextRenderer::HasPreparedRendererForCamera(data.camera)) renderer.EnqueuePass(_pass.get());
}

void FloatingTextRendererFeature::FloatingTextRenderPass::Execute(host::RenderContext& context,
                                                                  const host::RenderingData& data) {
    host::CommandList& list = host::CommandListPool::Get(CommandListName);
    FloatingTextRenderer::RecordDrawCommands(&list, data.camera);
    // Execution comes before Release, which hands the list back to the pool.
    context.ExecuteCommandList(list);
    host::CommandListPool::Release(list);
}

}  // namespace resident::Game::FloatingText

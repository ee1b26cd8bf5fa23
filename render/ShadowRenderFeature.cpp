/*
 * Creates one empty pass and offers it to each renderer that asks; Create must run before
 * AddRenderPasses, as pass_ is null until then.
 */
#include "render/ShadowRenderFeature.h"

#include "host/graphics/CameraRenderer.h"

namespace resident {

void ShadowRenderFeature::ShadowDrawPass::Execute(host::RenderContext&, const host::RenderingData&) {}

void ShadowRenderFeature::Create() {
    pass_ = std::make_unique<ShadowDrawPass>();
    pass_->renderPassEvent = host::RenderPassEvent::AfterRenderingOpaques;
}

void ShadowRenderFeature::AddRenderPasses(host::CameraRenderer& renderer, const host::RenderingData&) {
    // The renderer gets a bare pointer; ownership stays with pass_.
    renderer.EnqueuePass(pass_.get());
}

}  // namespace resident

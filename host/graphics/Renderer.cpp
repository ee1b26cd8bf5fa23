/*
 * Keeps the current engine's pipeline list in step with enabling and disabling, and sorts a
 * renderer without a material at queue 2000, inside the opaque range.
 */
#include "host/graphics/Renderer.h"

#include "host/graphics/Material.h"
#include "host/graphics/RenderPipeline.h"
#include "host/scene/Engine.h"

namespace resident::host {

int Renderer::renderQueue() const {
    const Material* m = drawMaterial();
    return m ? m->renderQueue() : RenderQueue::Geometry;
}

void Renderer::OnEnable() {
    Engine::Current().Service<RenderPipeline>().RegisterRenderer(*this);
}

void Renderer::OnDisable() {
    Engine::Current().Service<RenderPipeline>().UnregisterRenderer(*this);
}

}  // namespace resident::host

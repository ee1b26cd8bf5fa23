#include "host/graphics/MeshRenderer.h"

#include "host/graphics/Material.h"
#include "host/graphics/RenderPipeline.h"
#include "host/scene/Engine.h"

namespace resident::host {

bool MeshRenderer::isTransparent() const {
    const Shader* shader = material ? material->shader() : nullptr;
    return shader && shader->renderState().blend == BlendMode::Alpha;
}

void MeshRenderer::OnEnable() {
    Engine::Current().Service<RenderPipeline>().RegisterRenderer(*this);
}

void MeshRenderer::OnDisable() {
    Engine::Current().Service<RenderPipeline>().UnregisterRenderer(*this);
}

}  // namespace resident::host

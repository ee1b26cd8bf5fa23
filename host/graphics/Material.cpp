/*
 * Pairs a shader with its default inputs and picks the queue for its draws; without an override, a
 * dropped shader falls back to Geometry.
 */
#include "host/graphics/Material.h"

#include "host/graphics/RenderQueue.h"

namespace resident::host {

Material::Material(Shader* shader, std::string name) : Object(std::move(name)), shader_(shader) {}

int Material::renderQueue() const {
    if (renderQueueOverride >= 0) return renderQueueOverride;
    const Shader* s = shader();
    return s && s->renderState().blend == BlendMode::Alpha ? RenderQueue::Transparent : RenderQueue::Geometry;
}

}  // namespace resident::host

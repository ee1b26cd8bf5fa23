/*
 * Records one draw of a mesh at its object's transform, passing the renderer's own properties
 * along with the material.
 */
#include "host/graphics/MeshRenderer.h"

#include "host/graphics/CommandList.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderQueue.h"
#include "host/scene/Transform.h"

namespace resident::host {

bool MeshRenderer::isTransparent() const {
    return material && RenderQueueRange::transparent().Contains(material->renderQueue());
}

void MeshRenderer::Record(CommandList& list, const Camera&, const Material* overrideMaterial) {
    // The override stands in for this draw only; HasDraws and isTransparent still look at the
    // renderer's own material.
    const Material* m = overrideMaterial ? overrideMaterial : material;
    if (!mesh || !m) return;
    list.DrawMesh(*mesh, transform().localToWorldMatrix(), *m, 0, 0, &properties);
}

}  // namespace resident::host

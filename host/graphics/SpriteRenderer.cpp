/*
 * Feeds a scene object's sprite, world matrix and colour to SpriteDrawing. An override material
 * wins over the renderer's own, which wins over the engine's default.
 */
#include "host/graphics/SpriteRenderer.h"

#include "host/graphics/SpriteDrawing.h"
#include "host/scene/Transform.h"

namespace resident::host {

const Material* SpriteRenderer::drawMaterial() const {
    return material ? material : &SpriteDrawing::DefaultMaterial();
}

bool SpriteRenderer::HasDraws() const {
    return sprite() && sprite()->texture();
}

void SpriteRenderer::Record(CommandList& list, const Camera&, const Material* overrideMaterial) {
    Sprite* s = sprite();
    if (!s) return;
    // The block is a member because it must outlive this call, until the list is executed.
    SpriteDrawing::Record(list, *s, transform().localToWorldMatrix(), color,
                          overrideMaterial ? *overrideMaterial : *drawMaterial(), block_);
}

}  // namespace resident::host

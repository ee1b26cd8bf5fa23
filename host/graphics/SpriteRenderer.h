#pragma once

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"
#include "host/graphics/Sprite.h"
#include "host/math/Color.h"

namespace resident::host {

// Shows a sprite on a scene object in the world, through the sprite path
// (SpriteDrawing); without a material of its own it uses the default sprite
// material, which draws with the transparent geometry.
class SpriteRenderer final : public Renderer {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite) { sprite_ = sprite; }
    Color color{1, 1, 1, 1};

    const Material* drawMaterial() const override;
    bool HasDraws() const override;
    void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) override;

private:
    Ref<Sprite> sprite_;
    PropertyBlock block_;
};

}  // namespace resident::host

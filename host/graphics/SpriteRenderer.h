#pragma once

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"
#include "host/graphics/Sprite.h"
#include "host/math/Color.h"
#include "host/object/AssetReference.h"

namespace resident::host {

// Shows a sprite on a scene object in the world, through the sprite path
// (SpriteDrawing); without a material of its own it uses the default sprite
// material, which draws with the transparent geometry. A template names the
// sprite as an asset: {"sprite": {"asset": "Assets/.../atlas/name.sprite"}}.
class SpriteRenderer final : public Renderer {
public:
    Sprite* sprite() const { return sprite_.get(); }
    // A sprite the caller keeps alive.
    void setSprite(Sprite* sprite) { sprite_ = AssetRef<Sprite>(sprite); }
    const AssetRef<Sprite>& spriteAsset() const { return sprite_; }
    void setSpriteAsset(AssetRef<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color{1, 1, 1, 1};

    const Material* drawMaterial() const override;
    bool HasDraws() const override;
    void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) override;

private:
    AssetRef<Sprite> sprite_;
    PropertyBlock block_;
};

}  // namespace resident::host

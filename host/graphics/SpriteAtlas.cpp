/*
 * Builds sprites that share the atlas's single texture and finds them again by name.
 */
#include "host/graphics/SpriteAtlas.h"

namespace resident::host {

SpriteAtlas::SpriteAtlas(std::string name, std::unique_ptr<Texture2D> texture)
    : Object(std::move(name)), texture_(std::move(texture)) {}

// Sprites go first: they point at the texture.
SpriteAtlas::~SpriteAtlas() {
    sprites_.clear();
}

Sprite* SpriteAtlas::AddSprite(std::string name, SpriteRect rect, Vec2 pivot) {
    // Each sprite has its own allocation, so returned pointers survive growth of the vector.
    sprites_.push_back(std::make_unique<Sprite>(std::move(name), texture_.get(), rect, pivot));
    return sprites_.back().get();
}

// Searches in the order of adding; with duplicate names the first one wins.
Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
    for (const auto& sprite : sprites_)
        if (sprite->name() == name) return sprite.get();
    return nullptr;
}

}  // namespace resident::host

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics/Sprite.h"
#include "host/graphics/Texture2D.h"
#include "host/object/Object.h"

namespace resident::host {

// One texture packed with many sprites, looked up by sprite name. The atlas
// owns the texture and the sprites.
class SpriteAtlas final : public Object {
public:
    SpriteAtlas(std::string name, std::unique_ptr<Texture2D> texture);
    ~SpriteAtlas() override;

    Sprite* AddSprite(std::string name, SpriteRect rect, Vec2 pivot = {0.5f, 0.5f});
    // The sprite of that name (exact match), or null.
    Sprite* GetSprite(std::string_view name) const;
    Texture2D* texture() const { return texture_.get(); }
    std::size_t spriteCount() const { return sprites_.size(); }
    const std::vector<std::unique_ptr<Sprite>>& sprites() const { return sprites_; }

private:
    std::unique_ptr<Texture2D> texture_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
};

}  // namespace resident::host

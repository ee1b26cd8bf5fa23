#pragma once

#include <string>

#include "host/math/Vector.h"
#include "host/object/Object.h"

namespace resident::host {

class Texture2D;

// A rectangle of a texture, in pixels from the texture's lower-left corner.
struct SpriteRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// A named region of a texture. Sprites do not own their texture: the atlas
// (or whoever made the sprite) keeps it alive at least as long as the sprite.
class Sprite final : public Object {
public:
    Sprite(std::string name, Texture2D* texture, SpriteRect rect, Vec2 pivot = {0.5f, 0.5f});

    Texture2D* texture() const { return texture_; }
    const SpriteRect& rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    // Pixels kept unstretched at each edge when the sprite is drawn sliced: left, bottom, right, top.
    Vec4 border() const { return border_; }
    void setBorder(Vec4 border) { border_ = border; }
    // Texture pixels per world unit when the sprite is drawn in the scene.
    float pixelsPerUnit = 100;

private:
    Texture2D* texture_;
    SpriteRect rect_;
    Vec2 pivot_;
    Vec4 border_;
};

}  // namespace resident::host

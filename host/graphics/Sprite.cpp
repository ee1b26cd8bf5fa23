/*
 * Stores the texture pointer, rectangle and pivot as given; SpriteDrawing records nothing for a
 * null texture.
 */
#include "host/graphics/Sprite.h"

namespace resident::host {

Sprite::Sprite(std::string name, Texture2D* texture, SpriteRect rect, Vec2 pivot)
    : Object(std::move(name)), texture_(texture), rect_(rect), pivot_(pivot) {}

}  // namespace resident::host

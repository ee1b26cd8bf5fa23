#pragma once

#include "host/graphics/Sprite.h"
#include "host/math/Color.h"
#include "host/scene/Component.h"

namespace resident::host {

// Shows a sprite on a scene object in the world.
class SpriteRenderer final : public Component {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite) { sprite_ = sprite; }
    Color color{1, 1, 1, 1};

private:
    Ref<Sprite> sprite_;
};

}  // namespace resident::host

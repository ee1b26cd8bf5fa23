#pragma once

#include "host/graphics/Sprite.h"
#include "host/math/Color.h"
#include "host/scene/Component.h"

namespace resident::host {

// A user-interface image (named apart from the pixel buffer host::Image) showing a sprite inside its rectangle.
class UIImage final : public Component {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite) { sprite_ = sprite; }
    Color color{1, 1, 1, 1};
    bool preserveAspect = false;

private:
    Ref<Sprite> sprite_;
};

}  // namespace resident::host

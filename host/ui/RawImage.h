#pragma once

#include "host/graphics/Texture.h"
#include "host/math/Color.h"
#include "host/scene/Component.h"

namespace resident::host {

// A user-interface image showing a whole texture.
class RawImage final : public Component {
public:
    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* texture) { texture_ = texture; }
    Color color{1, 1, 1, 1};

private:
    Ref<Texture> texture_;
};

}  // namespace resident::host

#pragma once

#include "host/graphics/Texture.h"
#include "host/math/Color.h"
#include "host/math/Rect.h"
#include "host/ui/Graphic.h"

namespace resident::host {

// A user-interface image showing a whole texture (or the part `uvRect` names, in texture units).
class RawImage final : public Graphic {
public:
    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* texture) { texture_ = texture; }
    Rect uvRect{0, 0, 1, 1};

    Texture* mainTexture() const override;
    void PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext& context) override;

private:
    Ref<Texture> texture_;
};

}  // namespace resident::host

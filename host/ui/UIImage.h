#pragma once

#include <string>

#include "host/graphics/Sprite.h"
#include "host/math/Color.h"
#include "host/ui/Graphic.h"

namespace resident::host {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

// A user-interface image (named apart from the pixel buffer host::Image) showing a sprite inside its rectangle:
// stretched (simple), with its borders kept (sliced), or cut to a fraction (filled). Without a sprite it is a
// plain rectangle of its colour.
class UIImage final : public Graphic {
public:
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite) { sprite_ = sprite; }
    bool preserveAspect = false;
    ImageType type = ImageType::Simple;
    bool fillCenter = true;
    float pixelsPerUnitMultiplier = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;  // 0: from the left (bottom), 1: from the right (top)

    // A PNG in the application folder to show as the sprite, as templates name
    // it; its sliced borders are `spriteBorder`. Loaded once per engine.
    const std::string& spriteFile() const { return spriteFile_; }
    void setSpriteFile(const std::string& file);
    Vec4 spriteBorder() const { return spriteBorder_; }
    void setSpriteBorder(Vec4 border);

    Texture* mainTexture() const override;
    void PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext& context) override;

private:
    void LoadSpriteFile();
    Ref<Sprite> sprite_;
    std::string spriteFile_;
    Vec4 spriteBorder_;
};

}  // namespace resident::host

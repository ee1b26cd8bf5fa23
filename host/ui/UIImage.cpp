/*
 * Builds the quads of an image and picks the texture they sample. A sprite's pixel rectangle
 * becomes texture coordinates, and the image type then decides between one whole quad, one cropped
 * quad and a grid of up to nine. Sprites named by file come from the texture cache, with the
 * border as part of the request.
 */
#include "host/ui/UIImage.h"

#include <algorithm>

#include "host/graphics/Texture2D.h"
#include "host/ui/UITextureCache.h"

namespace resident::host {
namespace {

struct UvRect {
    Vec2 min{0, 0};
    Vec2 max{1, 1};
};

// Divides the sprite's pixel rectangle by the texture size: x 64 and width 32 in a 256-pixel
// texture give u from 0.25 to 0.375. Without a usable texture the full 0 to 1 range is returned.
UvRect SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture() || sprite->texture()->width() <= 0) return {};
    const SpriteRect& r = sprite->rect();
    auto w = static_cast<float>(sprite->texture()->width()), h = static_cast<float>(sprite->texture()->height());
    return {{r.x / w, r.y / h}, {(r.x + r.width) / w, (r.y + r.height) / h}};
}

// Shrinks one side to the sprite's aspect and centres the result. A square sprite in a 200 by 100
// rectangle gets a width of 100 and moves right by 50. Empty sizes return the rectangle unchanged,
// which also avoids dividing by zero.
Rect Fit(Rect r, const Sprite* sprite) {
    if (!sprite || sprite->rect().width <= 0 || sprite->rect().height <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = sprite->rect().width / sprite->rect().height;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) / 2, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

}  // namespace

void UIImage::setSpriteFile(const std::string& file) {
    spriteFile_ = file;
    LoadSpriteFile();
}

// The border is an argument of the sprite request, so a file already set has to be requested
// again. This lets border and file be set in either order.
void UIImage::setSpriteBorder(Vec4 border) {
    spriteBorder_ = border;
    if (!spriteFile_.empty()) LoadSpriteFile();
}

void UIImage::LoadSpriteFile() {
    if (spriteFile_.empty()) return;
    sprite_ = UITextureCache::Current().SpriteFromFile(spriteFile_, spriteBorder_);
}

Texture* UIImage::mainTexture() const {
    Sprite* s = sprite();
    if (s && s->texture()) return s->texture();
    return Graphic::mainTexture();
}

void UIImage::PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Sprite* s = sprite();
    Rect r = rt->rect();
    UvRect uv = SpriteUv(s);
    Color32 c = drawColor();
    if (type == ImageType::Filled) {
        float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        bool horizontal = fillMethod == FillMethod::Horizontal;
        float size = horizontal ? r.width : r.height;
        float uvSize = horizontal ? uv.max.x - uv.min.x : uv.max.y - uv.min.y;
        Vec2 lo = r.min(), hi = r.max();
        Vec2 uvLo = uv.min, uvHi = uv.max;
        // The references pick the one edge that moves: the upper one for origin 0, the lower one
        // otherwise. With width 200, amount 0.25 and origin 0, hi.x moves back by 150 and the left
        // 50 remain. The texture edge moves by the same fraction, so the sprite is cropped and not
        // squeezed.
        float& edge = fillOrigin == 0 ? (horizontal ? hi.x : hi.y) : (horizontal ? lo.x : lo.y);
        float& uvEdge = fillOrigin == 0 ? (horizontal ? uvHi.x : uvHi.y) : (horizontal ? uvLo.x : uvLo.y);
        float sign = fillOrigin == 0 ? -1.0f : 1.0f;
        edge += sign * size * (1 - amount);
        uvEdge += sign * uvSize * (1 - amount);
        if (amount > 0) AddQuad(out, lo, hi, uvLo, uvHi, c);
        return;
    }
    Vec4 border = s ? s->border() : Vec4{};
    bool sliced = type == ImageType::Sliced && s && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    if (!sliced) {
        Rect shown = preserveAspect ? Fit(r, s) : r;
        AddQuad(out, shown.min(), shown.max(), uv.min, uv.max, c);
        return;
    }
    // Nine pieces: the corners keep their size, the edges stretch one way, the centre both.
    float m = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    // The multiplier changes only the drawn size of the borders; the texture cuts below use the
    // undivided pixels.
    Vec4 units{border.x / m, border.y / m, border.z / m, border.w / m};
    // Borders too large for the rectangle shrink in proportion: 30 + 30 in a width of 40 gives
    // 2/3, so each takes 20. The middle column is then empty and is skipped in the loop.
    float fitX = units.x + units.z > r.width && units.x + units.z > 0 ? r.width / (units.x + units.z) : 1;
    float fitY = units.y + units.w > r.height && units.y + units.w > 0 ? r.height / (units.y + units.w) : 1;
    const float xs[4] = {r.x, r.x + units.x * fitX, r.x + r.width - units.z * fitX, r.x + r.width};
    const float ys[4] = {r.y, r.y + units.y * fitY, r.y + r.height - units.w * fitY, r.y + r.height};
    auto tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
    const float us[4] = {uv.min.x, uv.min.x + border.x / tw, uv.max.x - border.z / tw, uv.max.x};
    const float vs[4] = {uv.min.y, uv.min.y + border.y / th, uv.max.y - border.w / th, uv.max.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
            AddQuad(out, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
}

}  // namespace resident::host

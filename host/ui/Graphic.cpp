/*
 * Gives a graphic its default look and hit test: one white-textured quad over its rectangle,
 * coloured by `color` times `tint`, that accepts each point passed to Raycast.
 */
#include "host/ui/Graphic.h"

#include "host/graphics/Texture2D.h"
#include "host/ui/Canvas.h"

namespace resident::host {

Canvas* Graphic::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>(true);
}

Texture* Graphic::mainTexture() const {
    return Texture2D::white();
}

void Graphic::PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    AddQuad(out, r.min(), r.max(), {0, 0}, {1, 1}, drawColor());
}

bool Graphic::Raycast(Vec2) const {
    return true;
}

Color32 Graphic::drawColor() const {
    return Color32::From({color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a});
}

// Corners are named with y pointing up. The two triangles share the bottom-left to top-right
// diagonal and run the same way round, so both face the same side.
void Graphic::AddQuad(std::vector<UIVertex>& out, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color32 color) {
    UIVertex bl{{min.x, min.y, 0}, {uvMin.x, uvMin.y}, color};
    UIVertex tl{{min.x, max.y, 0}, {uvMin.x, uvMax.y}, color};
    UIVertex tr{{max.x, max.y, 0}, {uvMax.x, uvMax.y}, color};
    UIVertex br{{max.x, min.y, 0}, {uvMax.x, uvMin.y}, color};
    out.insert(out.end(), {bl, tl, tr, bl, tr, br});
}

}  // namespace resident::host

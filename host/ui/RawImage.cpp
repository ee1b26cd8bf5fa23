/*
 * Draws one quad over the object's rectangle with the uvRect part of the texture, or with
 * Graphic's texture when none is set.
 */
#include "host/ui/RawImage.h"

namespace resident::host {

Texture* RawImage::mainTexture() const {
    Texture* t = texture();
    return t ? t : Graphic::mainTexture();
}

void RawImage::PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext&) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    AddQuad(out, r.min(), r.max(), uvRect.min(), uvRect.max(), drawColor());
}

}  // namespace resident::host

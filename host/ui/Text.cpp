/*
 * Draws a string as quads cut from the shared font atlas. Layout caches its last result and
 * PopulateMesh turns that into vertices, while preferredSize measures with a separate layout and
 * leaves the cache alone.
 */
#include "host/ui/Text.h"

#include "host/ui/FontLibrary.h"

namespace resident::host {

TextSettings Text::Settings(float pixelsPerUnit) const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.pixelsPerUnit = pixelsPerUnit;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    if (RectTransform* rt = rectTransform()) s.size = rt->rect().size();
    return s;
}

const TextLayout& Text::Layout(float pixelsPerUnit) {
    FontLibrary& fonts = FontLibrary::Current();
    TextSettings s = Settings(pixelsPerUnit);
    // The cached quads hold atlas coordinates, so equal text and settings are not enough: the
    // atlas generation must match as well.
    bool fresh =
        laidOut_ && s == laidOutWith_ && text == laidOutText_ && layout_.atlasGeneration == fonts.atlas().generation();
    if (fresh) return layout_;
    layout_ = LayoutText(text, s, fonts);
    laidOutWith_ = std::move(s);
    laidOutText_ = text;
    laidOut_ = true;
    return layout_;
}

Texture* Text::mainTexture() const {
    return &FontLibrary::Current().atlas();
}

void Text::PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext& context) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const TextLayout& layout = Layout(context.pixelsPerUnit);
    Vec2 origin = rt->rect().min();
    Color32 c = drawColor();
    for (const TextQuad& q : layout.quads) AddQuad(out, origin + q.min, origin + q.max, q.uvMin, q.uvMax, c);
}

Vec2 Text::preferredSize() const {
    // Measured at one pixel per unit with both overflows on, so neither the canvas scale nor the
    // rectangle's present size changes the answer.
    TextSettings s = Settings(1);
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return LayoutText(text, s, FontLibrary::Current()).extent;
}

}  // namespace resident::host

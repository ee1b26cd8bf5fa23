#pragma once

#include <string>

#include "host/ui/Graphic.h"
#include "host/ui/LayoutInterfaces.h"
#include "host/ui/TextLayout.h"

namespace resident::host {

// A UTF-8 text drawn inside its rectangle in `color`, with glyphs rasterised
// for the canvas scale, so it stays sharp at any screen size. `font` names a
// font of the FontLibrary ("" is the default, which covers Chinese).
class Text : public Graphic, public ILayoutElement {
public:
    std::string text;
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;

    Texture* mainTexture() const override;
    bool alphaTexture() const override { return true; }
    void PopulateMesh(std::vector<UIVertex>& out, const UIMeshContext& context) override;
    // The size the text takes unwrapped, in rectangle units.
    Vec2 preferredSize() const override;
    float preferredWidth() const { return preferredSize().x; }
    float preferredHeight() const { return preferredSize().y; }
    // The layout as last drawn (or laid out for `pixelsPerUnit`).
    const TextLayout& Layout(float pixelsPerUnit);
    const TextLayout& lastLayout() const { return layout_; }

private:
    TextSettings Settings(float pixelsPerUnit) const;
    TextLayout layout_;
    TextSettings laidOutWith_;
    std::string laidOutText_;
    bool laidOut_ = false;
};

}  // namespace resident::host

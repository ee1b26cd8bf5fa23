#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Vector.h"

namespace resident::host {

class FontLibrary;

// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    std::string font;
    int fontSize = 14;        // in rectangle units
    float pixelsPerUnit = 1;  // screen pixels per unit: glyphs are rasterised at fontSize × this
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    Vec2 size;  // the rectangle's width and height
    bool operator==(const TextSettings&) const = default;
};

// One glyph placed in the rectangle, whose lower-left corner is (0, 0).
struct TextQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
    char32_t character = 0;
};

struct TextLayout {
    std::vector<TextQuad> quads;
    int lineCount = 0;     // after wrapping
    int visibleLines = 0;  // after truncation
    Vec2 extent;           // widest line and the height of every line
    std::uint64_t atlasGeneration = 0;
};

// Lays UTF-8 text out: lines break at '\n', and when wrapping, between words
// and around Chinese, Japanese and Korean characters (a word longer than the
// line breaks where it must); spaces at the end of a line take no room.
TextLayout LayoutText(std::string_view text, const TextSettings& settings, FontLibrary& fonts);

// Whether a line may break before or after the character without a space.
bool IsIdeographic(char32_t c);

}  // namespace resident::host

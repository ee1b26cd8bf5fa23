#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/math/Vector.h"

namespace resident::Game::FloatingText {

class DamageTextGlyphAtlas;
class PreparedDamageText;

// Turns a text (UTF-16 code units) into glyph slot ids and per-glyph centres
// relative to the ink box's centre, in the atlas's layout units. Without an
// atlas a built-in metric table for the digits stands in.
class DamageTextFontLayout {
public:
    class GlyphLayout {
    public:
        constexpr GlyphLayout(float left, float width, float center, float advance)
            : _left(left), _width(width), _center(center), _advance(advance) {}
        constexpr float Left() const { return _left; }
        constexpr float Width() const { return _width; }
        constexpr float Center() const { return _center; }
        constexpr float Advance() const { return _advance; }

    private:
        float _left, _width, _center, _advance;
    };

    static constexpr std::string_view PrepareMarker = "FloatingText.PrepareText";
    static const std::array<GlyphLayout, 10> DefaultDigitLayouts;

    static bool TryPrepare(std::u16string_view text, DamageTextGlyphAtlas* atlas, PreparedDamageText& prepared);
    static bool TryBuildCenteredOffsets(std::u16string_view text, DamageTextGlyphAtlas* atlas,
                                        std::span<host::Vec2> offsets, std::int32_t& validCharCount, float& totalWidth);
    // The worker; `glyphIds` may be empty.
    static bool TryBuildCenteredOffsetsCore(std::u16string_view text, DamageTextGlyphAtlas* atlas,
                                            std::span<host::Vec2> offsets, std::span<std::uint32_t> glyphIds,
                                            std::int32_t& validCharCount, float& totalWidth, bool& missingGlyph);
};

}  // namespace resident::Game::FloatingText

#pragma once

#include <array>
#include <cstdint>

#include "host/math/Vector.h"

namespace resident::Game::FloatingText {

class DamageTextGlyphAtlas;

// A laid-out glyph run, reused between popups so preparing one allocates nothing.
class PreparedDamageText {
public:
    static constexpr std::int32_t Capacity = 64;

    std::array<std::uint32_t, Capacity> GlyphIds{};
    std::array<host::Vec2, Capacity> Offsets{};
    const DamageTextGlyphAtlas* Atlas = nullptr;
    bool HasText = false;
    std::int32_t GlyphCount = 0;
    float TotalWidth = 0;
    bool HasLayout = false;
    bool MissingGlyph = false;

    // Resets the flags and counts; the arrays keep their contents.
    void Clear();
    std::uint32_t GetGlyphId(std::int32_t index) const { return GlyphIds.at(static_cast<std::size_t>(index)); }
    host::Vec2 GetOffset(std::int32_t index) const { return Offsets.at(static_cast<std::size_t>(index)); }
};

}  // namespace resident::Game::FloatingText

/*
 * Places the glyphs of a short text along a pen line and then shifts them so that the inked width
 * is centred on zero. TryPrepare and TryBuildCenteredOffsets both go through
 * TryBuildCenteredOffsetsCore, which checks the buffers and picks the atlas or the built-in digit
 * table. Either layout makes one pass to collect centres and the ink's extremes, and a second to
 * subtract the middle.
 */
#include "floatingtext/DamageTextFontLayout.h"

#include <algorithm>
#include <limits>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "floatingtext/PreparedDamageText.h"

namespace resident::Game::FloatingText {

// Indexed by digit, each row giving left, width, centre and advance. Centre is left plus half the
// width: for 0, -0.1107682 + 0.8284346 / 2 = 0.303449. Keep the two in step when changing a row.
const std::array<DamageTextFontLayout::GlyphLayout, 10> DamageTextFontLayout::DefaultDigitLayouts = {{
    {-0.1107682f, 0.8284346f, 0.303449f, 0.6734001f},
    {-0.1107682f, 0.5646673f, 0.1715654f, 0.4604022f},
    {-0.0833411f, 0.7776652f, 0.3054915f, 0.677485f},
    {-0.103182f, 0.7893363f, 0.2914862f, 0.6734001f},
    {-0.118938f, 0.8447741f, 0.303449f, 0.6734001f},
    {-0.103182f, 0.7817501f, 0.287693f, 0.6734001f},
    {-0.0990971f, 0.8010075f, 0.3014066f, 0.6693152f},
    {-0.118938f, 0.8091772f, 0.2856506f, 0.6378032f},
    {-0.0915109f, 0.7934212f, 0.3051997f, 0.6734001f},
    {-0.0990971f, 0.8010075f, 0.3014066f, 0.6693152f},
}};

namespace {
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kSpaceAdvance = 0.3f;

bool LayOutWithAtlas(std::u16string_view text, DamageTextGlyphAtlas& atlas, std::span<host::Vec2> offsets,
                     std::span<std::uint32_t> glyphIds, std::int32_t& count, float& totalWidth, bool& missingGlyph) {
    DamageTextGlyph glyph;
    // Heights are measured from the middle of '8', so a glyph sits at the same height whatever
    // text surrounds it. If the atlas has no '8', the first glyph laid out takes its place.
    bool haveReference = atlas.TryGetGlyph(u'8', glyph);
    float reference = haveReference ? glyph.bearing.y + glyph.sizeScale.y * 0.5f : 0.0f;
    float minX = kMaxFloat, maxX = -kMaxFloat, pen = 0;
    std::size_t n = 0;
    for (char16_t c : text) {
        // A space moves the pen but gets no slot, so "1 2" yields a count of 2. Spaces at either
        // end do not widen the result, as only ink sets minX and maxX.
        if (c == u' ') {
            pen += kSpaceAdvance;
            continue;
        }
        // One unknown character fails the whole text; offsets written before it stay in the
        // caller's buffer.
        if (!atlas.TryGetGlyph(c, glyph)) {
            missingGlyph = true;
            return false;
        }
        minX = std::min(minX, pen + glyph.bearing.x);
        maxX = std::max(maxX, pen + glyph.bearing.x + glyph.sizeScale.x);
        float centreY = glyph.bearing.y + glyph.sizeScale.y * 0.5f;
        if (!haveReference) {
            reference = centreY;
            haveReference = true;
        }
        offsets[n] = {pen + glyph.bearing.x + glyph.sizeScale.x * 0.5f, centreY};
        if (!glyphIds.empty()) glyphIds[n] = glyph.glyphId;
        ++n;
        pen += glyph.advance;
    }
    // A text of spaces only fails too, but with missingGlyph still false.
    if (n == 0) return false;
    totalWidth = maxX - minX;
    // With ink from -0.1 to 1.5 the width is 1.6 and x shifts by 0.7, so the ink then runs from
    // -0.8 to 0.8.
    host::Vec2 shift{(maxX + minX) * 0.5f, reference};
    for (std::size_t i = 0; i < n; ++i) offsets[i] -= shift;
    count = static_cast<std::int32_t>(n);
    return true;
}

// For "11" the pen reaches 0.4604 before the second digit, the ink spans -0.1108 to 0.9143, and
// the centres end up at about -0.2302 and 0.2302.
bool LayOutDigits(std::u16string_view text, std::span<host::Vec2> offsets, std::span<std::uint32_t> glyphIds,
                  std::int32_t& count, float& totalWidth, bool& missingGlyph) {
    float minX = kMaxFloat, maxX = -kMaxFloat, pen = 0;
    std::size_t n = 0;
    for (char16_t c : text) {
        // Characters below '0' wrap to huge unsigned values, so one comparison rejects both sides.
        // A space is rejected as well, unlike in the atlas layout.
        auto d = static_cast<std::uint32_t>(c - u'0');
        if (d >= 10) {
            missingGlyph = true;
            return false;
        }
        const auto& l = DamageTextFontLayout::DefaultDigitLayouts[d];
        minX = std::min(minX, pen + l.Left());
        maxX = std::max(maxX, pen + l.Left() + l.Width());
        offsets[n] = {pen + l.Center(), 0};
        // Without an atlas the id is the digit's value.
        if (!glyphIds.empty()) glyphIds[n] = d;
        ++n;
        pen += l.Advance();
    }
    totalWidth = maxX - minX;
    float shift = (maxX + minX) * 0.5f;
    for (std::size_t i = 0; i < n; ++i) offsets[i] = {offsets[i].x - shift, 0};
    count = static_cast<std::int32_t>(n);
    return true;
}
}  // namespace

bool DamageTextFontLayout::TryBuildCenteredOffsetsCore(std::u16string_view text, DamageTextGlyphAtlas* atlas,
                                                       std::span<host::Vec2> offsets, std::span<std::uint32_t> glyphIds,
                                                       std::int32_t& validCharCount, float& totalWidth,
                                                       bool& missingGlyph) {
    validCharCount = 0;
    totalWidth = 0;
    missingGlyph = false;
    // Room is required for every code unit, spaces included, so the layouts can write without
    // checking bounds.
    if (text.empty() || offsets.size() < text.size()) return false;
    // An id array shorter than the text would be written past its end.
    if (!glyphIds.empty() && glyphIds.size() < text.size()) return false;
    std::int32_t count = 0;
    float width = 0;
    bool ok = atlas ? LayOutWithAtlas(text, *atlas, offsets, glyphIds, count, width, missingGlyph)
                    : LayOutDigits(text, offsets, glyphIds, count, width, missingGlyph);
    // The count and width stay 0 on failure, because the locals are copied out only after success.
    if (!ok) return false;
    validCharCount = count;
    totalWidth = width;
    return true;
}

bool DamageTextFontLayout::TryBuildCenteredOffsets(std::u16string_view text, DamageTextGlyphAtlas* atlas,
                                                   std::span<host::Vec2> offsets, std::int32_t& validCharCount,
                                                   float& totalWidth) {
    bool missing = false;
    return TryBuildCenteredOffsetsCore(text, atlas, offsets, {}, validCharCount, totalWidth, missing);
}

bool DamageTextFontLayout::TryPrepare(std::u16string_view text, DamageTextGlyphAtlas* atlas,
                                      PreparedDamageText& prepared) {
    // Everything is reset first, so a reused object does not keep results from an earlier text.
    prepared.Atlas = atlas;
    prepared.GlyphCount = 0;
    prepared.TotalWidth = 0;
    prepared.HasText = !text.empty();
    prepared.HasLayout = false;
    prepared.MissingGlyph = false;
    // The host has no profiler; PrepareMarker names this section for when one exists.
    std::int32_t count = 0;
    float width = 0;
    bool missing = false;
    bool ok = TryBuildCenteredOffsetsCore(text, atlas, prepared.Offsets, prepared.GlyphIds, count, width, missing);
    // This is stored before the early return so a caller can tell a missing glyph from other
    // failures, such as a text longer than prepared.Offsets.
    prepared.MissingGlyph = missing;
    if (!ok) return false;
    prepared.GlyphCount = count;
    prepared.TotalWidth = width;
    prepared.HasLayout = true;
    return true;
}

}  // namespace resident::Game::FloatingText

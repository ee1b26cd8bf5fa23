/*
 * Builds a small glyph atlas in memory, with no font file involved. Glyph supplies default metrics
 * that a test can vary, ValidGlyphs lines glyphs up so that index equals glyph id, and
 * AtlasFixture hands them to an atlas together with two solid textures. The atlas gets raw texture
 * pointers, so a test must keep the fixture for as long as it uses the atlas.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/graphics/Texture2D.h"

namespace resident::Game::FloatingText::test {

// Characters of the shared slots 0–37 in slot order: digits first, as the layout fallback expects.
inline constexpr char16_t kSharedChars[] = u"0123456789+-%.,!:KMBkmbxX()/ABCDEFGHIJ";

// Layout tests count on these defaults: ink starts 0.05 right of the pen, and its vertical centre
// is bearing.y + height / 2 = -0.1 + 0.5 = 0.4.
inline DamageTextGlyph Glyph(std::uint32_t id, char16_t c, GlyphRenderMode mode, float width = 0.6f,
                             float height = 1.0f, float advance = 0.7f) {
    DamageTextGlyph g;
    g.glyphId = id;
    g.character = c;
    g.uvRect = {0.25f, 0.25f, 0.5f, 0.5f};
    g.sizeScale = {width, height};
    g.bearing = {0.05f, -0.1f};
    g.advance = advance;
    g.renderMode = mode;
    return g;
}

// Slots 0–40 as a valid atlas needs them, plus language words in 41 and 42.
inline std::vector<DamageTextGlyph> ValidGlyphs() {
    std::vector<DamageTextGlyph> glyphs;
    for (std::uint32_t id = 0; id < 38; ++id)
        glyphs.push_back(Glyph(id, kSharedChars[id], GlyphRenderMode::SharedSdfGlyph));
    for (std::uint32_t id = 38; id <= 40; ++id) glyphs.push_back(Glyph(id, 0, GlyphRenderMode::ColorSprite, 2, 1));
    glyphs.push_back(Glyph(41, u'暴', GlyphRenderMode::LanguageSdfGlyph, 1, 1, 1.05f));
    glyphs.push_back(Glyph(42, u'击', GlyphRenderMode::LanguageSdfGlyph, 1, 1, 1.05f));
    return glyphs;
}

// Textures that are opaque everywhere, so every quad draws as a solid box.
struct AtlasFixture {
    // Declared before the atlas and so destroyed after it: the raw pointers it was given outlive
    // it.
    std::unique_ptr<host::Texture2D> shared;
    std::unique_ptr<host::Texture2D> language;
    std::unique_ptr<DamageTextGlyphAtlas> atlas;

    explicit AtlasFixture(std::vector<DamageTextGlyph> glyphs = ValidGlyphs()) {
        host::Image solid(8, 8, 4);
        std::fill(solid.pixels.begin(), solid.pixels.end(), std::uint8_t{255});
        shared = std::make_unique<host::Texture2D>(solid, "shared");
        language = std::make_unique<host::Texture2D>(solid, "language");
        atlas = std::make_unique<DamageTextGlyphAtlas>("atlas");
        // The keys differ only in case, so a lookup that ignored case would mix them up.
        std::vector<DamageTextLocalizedEntry> entries = {{"Crit", "暴击", true, {1, 0.8f, 0, 1}},
                                                         {"crit", "lower", false, {}}};
        atlas->SetBuildData("zh-CN", DamageTextGlyphAtlas::CurrentSchemaVersion, "hash", language.get(), shared.get(),
                            glyphs, entries);
    }
};

}  // namespace resident::Game::FloatingText::test

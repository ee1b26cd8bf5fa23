/*
 * Checks how a text becomes a row of centred glyph offsets, against numbers that follow from the
 * metrics in AtlasFixture.h or, without an atlas, from the built-in digit metrics. Offsets are the
 * centres of the glyphs' quads: horizontally the ink of the whole line is centred on 0, vertically
 * a reference glyph is. Most tests go through TryPrepare and read the PreparedDamageText it fills;
 * the last calls TryBuildCenteredOffsets with its own buffer. A change to the default metrics of
 * Glyph shifts the expected values here.
 */
#include <gtest/gtest.h>

#include <string>

#include "floatingtext/AtlasFixture.h"
#include "floatingtext/DamageTextFontLayout.h"
#include "floatingtext/PreparedDamageText.h"

namespace resident::Game::FloatingText {
namespace {

using test::AtlasFixture;
using test::Glyph;

TEST(DamageTextFontLayoutTest, SpaceWidensTheGapWithoutAGlyph) {
    AtlasFixture f;
    PreparedDamageText p;
    ASSERT_TRUE(DamageTextFontLayout::TryPrepare(u"1 234", f.atlas.get(), p));
    // The space takes no entry, so the four digits stay adjacent in GlyphIds and Offsets.
    EXPECT_EQ(p.GlyphCount, 4);
    EXPECT_EQ(p.GlyphIds[0], 1u);
    EXPECT_EQ(p.GlyphIds[3], 4u);
    // Every glyph advances 0.7; the space adds 0.3 between the first and second.
    EXPECT_NEAR(p.Offsets[1].x - p.Offsets[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.Offsets[2].x - p.Offsets[1].x, 0.7f, 1e-5f);
    // Ink from 0.05 to 3*0.7 + 0.3 + 0.05 + 0.6: centred on 0.
    EXPECT_NEAR(p.TotalWidth, 2.1f + 0.3f + 0.6f, 1e-5f);
    // The ink's middle is (0.05 + 3.05) / 2 = 1.55, so the first centre is 0.35 - 1.55 = -1.2 and
    // the last 2.75 - 1.55 = 1.2.
    EXPECT_NEAR(p.Offsets[0].x + p.Offsets[3].x, 0.0f, 1e-5f);
    EXPECT_EQ(p.Atlas, f.atlas.get());
    EXPECT_TRUE(p.HasLayout);
}

// Glyphs of three different heights, so the line they are centred on tells
// which glyph was taken as the reference.
std::vector<DamageTextGlyph> UnevenGlyphs(bool withEight) {
    // Index equals glyph id in this list, so entries 1, 8 and 11 are the slots of '1', '8' and
    // '-'.
    auto glyphs = test::ValidGlyphs();
    glyphs[1] = Glyph(1, u'1', GlyphRenderMode::SharedSdfGlyph, 0.6f, 0.6f);  // centre 0.3 - 0.1 = 0.2
    glyphs[11] = Glyph(11, u'-', GlyphRenderMode::SharedSdfGlyph, 0.6f, 0.2f);
    glyphs[11].bearing.y = 0.4f;  // centre 0.5
    // Without an 8 the slot holds 'Z' instead: the atlas keeps its size, but a search for '8'
    // finds nothing.
    glyphs[8] = Glyph(8, withEight ? u'8' : u'Z', GlyphRenderMode::SharedSdfGlyph, 0.6f, 1.4f);
    glyphs[8].bearing.y = -0.3f;  // centre 0.4
    return glyphs;
}

TEST(DamageTextFontLayoutTest, CentresTheLineOnTheEightElseOnTheFirstGlyph) {
    struct Case {
        const char* name;
        bool withEight;
        std::u16string text;
        float firstY, secondY;
    };
    // With an 8 in the atlas, "1-" gives -0.2 and 0.1; without it, 0 and 0.3. Each text also runs
    // reversed, so that the choice of the first glyph shows up as a different result.
    const Case cases[] = {
        {"the 8's middle, though the text has no 8", true, u"1-", 0.2f - 0.4f, 0.5f - 0.4f},
        {"the 8's middle, whatever comes first", true, u"-1", 0.5f - 0.4f, 0.2f - 0.4f},
        {"without an 8, the first glyph's middle", false, u"1-", 0.0f, 0.5f - 0.2f},
        {"without an 8, the first glyph's middle (other order)", false, u"-1", 0.0f, 0.2f - 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtlasFixture f(UnevenGlyphs(c.withEight));
        PreparedDamageText p;
        ASSERT_TRUE(DamageTextFontLayout::TryPrepare(c.text, f.atlas.get(), p));
        EXPECT_NEAR(p.Offsets[0].y, c.firstY, 1e-5f);
        EXPECT_NEAR(p.Offsets[1].y, c.secondY, 1e-5f);
    }
}

// The first three fields are the input, the last two the flags expected after the failure.
struct FailureCase {
    const char* name;
    std::u16string text;
    bool withAtlas;
    bool hasText;
    bool missingGlyph;
};

class LayoutFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LayoutFailureTest, FailsWithTheRightFlags) {
    AtlasFixture f;
    const FailureCase& c = GetParam();
    PreparedDamageText p;
    // The fixture is built for each case; withAtlas decides only whether the layout gets to see
    // it.
    EXPECT_FALSE(DamageTextFontLayout::TryPrepare(c.text, c.withAtlas ? f.atlas.get() : nullptr, p));
    EXPECT_EQ(p.HasText, c.hasText);
    EXPECT_FALSE(p.HasLayout);
    EXPECT_EQ(p.MissingGlyph, c.missingGlyph);
    // Holds even for "12~", where two glyphs can be found before the third fails: no partial
    // result is left behind.
    EXPECT_EQ(p.GlyphCount, 0);
    EXPECT_EQ(p.TotalWidth, 0);
}

// The same spaces fail in two ways, with a missing glyph reported only when there is no atlas. 65
// characters are refused although the atlas has '1', and "-5" shows that the fallback does not
// cover signs. The names become part of the test names, where GoogleTest wants letters and digits
// without spaces.
INSTANTIATE_TEST_SUITE_P(Texts, LayoutFailureTest,
                         ::testing::Values(FailureCase{"SpacesWithAtlas", u"   ", true, true, false},
                                           FailureCase{"SpacesWithoutAtlas", u"   ", false, true, true},
                                           FailureCase{"TooLong", std::u16string(65, u'1'), true, true, false},
                                           FailureCase{"MissingGlyph", u"12~", true, true, true},
                                           FailureCase{"SignWithoutAtlas", u"-5", false, true, true},
                                           FailureCase{"Empty", u"", true, false, false}),
                         [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

TEST(DamageTextFontLayoutTest, DigitFallbackUsesTheBuiltInMetrics) {
    PreparedDamageText p;
    ASSERT_TRUE(DamageTextFontLayout::TryPrepare(u"7", nullptr, p));
    EXPECT_EQ(p.GlyphCount, 1);
    // The fallback's ids are the digits' own values, matching the shared slots 0 to 9.
    EXPECT_EQ(p.GlyphIds[0], 7u);
    EXPECT_NEAR(p.TotalWidth, 0.8091772f, 1e-6f);
    EXPECT_NEAR(p.Offsets[0].x, 0.0f, 1e-6f);
    EXPECT_EQ(p.Atlas, nullptr);

    // The same object is used again, so the results of "7" must be fully replaced.
    ASSERT_TRUE(DamageTextFontLayout::TryPrepare(u"10", nullptr, p));
    // '1' ink from -0.1107682, '0' ink ends at 0.4604022 - 0.1107682 + 0.8284346.
    float minX = -0.1107682f, maxX = 0.4604022f - 0.1107682f + 0.8284346f;
    EXPECT_NEAR(p.TotalWidth, maxX - minX, 1e-6f);
    // 0.1715654 is the middle of the '1' ink, and the line's middle is (1.1780686 - 0.1107682) / 2
    // = 0.5336502, which puts the '1' at about -0.362.
    EXPECT_NEAR(p.Offsets[0].x, 0.1715654f - (maxX + minX) / 2, 1e-6f);
    EXPECT_EQ(p.Offsets[1].y, 0.0f);
}

TEST(DamageTextFontLayoutTest, WithoutAnEightHeightsCentreOnTheFirstGlyph) {
    // Two glyphs are enough here: layout does not ask for the full set of slots that ValidGlyphs
    // provides.
    std::vector<DamageTextGlyph> glyphs = {Glyph(1, u'1', GlyphRenderMode::SharedSdfGlyph, 0.5f, 1.0f),
                                           Glyph(2, u'2', GlyphRenderMode::SharedSdfGlyph, 0.5f, 2.0f)};
    AtlasFixture f(glyphs);
    PreparedDamageText p;
    ASSERT_TRUE(DamageTextFontLayout::TryPrepare(u"12", f.atlas.get(), p));
    EXPECT_NEAR(p.Offsets[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.Offsets[1].y, 0.5f, 1e-6f);  // centre 0.9 against the first glyph's 0.4
}

TEST(DamageTextFontLayoutTest, RepeatedCharacterIsSpacedByItsAdvance) {
    AtlasFixture f;
    // Eight places for five characters: the count, not the buffer's size, tells how many offsets
    // are filled.
    std::array<host::Vec2, 8> offsets{};
    std::int32_t count = 0;
    float width = 0;
    ASSERT_TRUE(DamageTextFontLayout::TryBuildCenteredOffsets(u"55555", f.atlas.get(), offsets, count, width));
    EXPECT_EQ(count, 5);
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(offsets[i].x - offsets[i - 1].x, 0.7f, 1e-5f);
    // Nine characters exceed the eight places, and an empty buffer cannot take even one; both fail
    // instead of returning a shortened line.
    EXPECT_FALSE(DamageTextFontLayout::TryBuildCenteredOffsets(u"555555555", f.atlas.get(), offsets, count, width));
    EXPECT_FALSE(DamageTextFontLayout::TryBuildCenteredOffsets(u"5", f.atlas.get(), {}, count, width));
}

}  // namespace
}  // namespace resident::Game::FloatingText

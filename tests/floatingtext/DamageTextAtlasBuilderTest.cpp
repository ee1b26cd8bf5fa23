/*
 * Exercises the atlas builder and the floating text demo from input to finished files. The builder
 * tests build from a system font, write the result to temporary folders, load it back and check
 * metadata and pixels, then look at the error texts of failed builds. The demo test renders a
 * frame to a PNG and searches its pixels for each popup's colour. Tests that need the font or
 * OpenGL skip, in whole or in part, where these are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "host/app/PackagedFiles.h"
#include "host/graphics/GraphicsDevice.h"
#include "support/EngineFixture.h"
#include "tools/lib/DamageTextAtlasBuilder.h"
#include "tools/lib/FloatingTextDemo.h"

namespace resident::Game::FloatingText {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Made afresh for each build, so a test can spoil one field without touching the others.
DamageTextAtlasBuilder::Input LatinInput() {
    DamageTextAtlasBuilder::Input input;
    input.languageName = "en";
    input.sharedFont = kFont;
    input.languageCharacters = DamageTextAtlasBuilder::CollectCharacters({u"MISS", u"BLOCK ED"});
    input.sprites = DamageTextAtlasBuilder::DefaultSprites();
    input.pixelSize = 32;
    return input;
}

TEST(DamageTextAtlasBuilderTest, BuildsAValidAtlasTheSameWayTwice) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // Characters keep the order of their first appearance, without repeats or the space: MISS
    // gives MIS, and BLOCK ED adds BLOCKED.
    EXPECT_EQ(DamageTextAtlasBuilder::CollectCharacters({u"MISS", u"BLOCK ED"}), u"MISBLOCKED");
    std::string error;
    auto built = DamageTextAtlasBuilder::Build(LatinInput(), &error);
    ASSERT_TRUE(built) << error;
    // Separate folders let both builds write the same file names, which are then compared pair by
    // pair.
    host::test::TempDir a, b;
    DamageTextAtlasBuilder::Write(*built, a.path(), "en");
    DamageTextAtlasBuilder::Write(*DamageTextAtlasBuilder::Build(LatinInput(), &error), b.path(), "en");
    for (const char* file : {"en.glyphatlas", "en_shared.png", "en_language.png"}) {
        auto first = host::PackagedFiles(a.path()).Read(file);
        // Needed before the comparison: two failed reads could otherwise compare equal and pass.
        ASSERT_TRUE(first) << file;
        EXPECT_EQ(first, host::PackagedFiles(b.path()).Read(file)) << file;
    }

    auto loaded = DamageTextGlyphAtlasFile::Load(a.path() / "en.glyphatlas", &error);
    ASSERT_TRUE(loaded) << error;
    std::optional<std::string> invalid;
    EXPECT_TRUE(loaded->atlas->ValidateRuntime("en", invalid)) << invalid.value_or("");
    // 38 shared slots, 3 sprites and the 10 distinct letters of MISBLOCKED.
    EXPECT_EQ(loaded->atlas->Glyphs().size(), 38u + 3u + 10u);

    // The distance field is inside-high: the middle of the '-' bar is ink.
    DamageTextGlyph minus;
    ASSERT_TRUE(loaded->atlas->TryGetGlyph(u'-', minus));
    // The rectangle comes from the loaded file and the pixels from the built image, so this also
    // checks that the coordinates survive writing and loading.
    const host::Image& image = built->sharedAtlas;
    // uvRect is in fractions of the image, so its middle times the image size gives the pixel to
    // read.
    int cx = static_cast<int>((minus.uvRect.x + minus.uvRect.width / 2) * static_cast<float>(image.width));
    int cy = static_cast<int>((minus.uvRect.y + minus.uvRect.height / 2) * static_cast<float>(image.height));
    EXPECT_GT(image.at(cx, cy)[3], 128);
    // One pixel in from the rectangle's left edge, level with the bar, is still outside the ink,
    // so the field must be below its midpoint there.
    EXPECT_LT(image.at(static_cast<int>(minus.uvRect.x * static_cast<float>(image.width)) + 1, cy)[3], 128);
}

// The unreadable path comes first because it needs no installed font. The later return, unlike a
// skip, keeps that half's result as the outcome of the test.
TEST(DamageTextAtlasBuilderTest, ReportsWhatItCannotBuild) {
    std::string error;
    auto input = LatinInput();
    input.sharedFont = "/nonexistent.ttf";
    EXPECT_FALSE(DamageTextAtlasBuilder::Build(input, &error));
    EXPECT_EQ(error, "Cannot read font /nonexistent.ttf");
    if (!std::filesystem::exists(kFont)) return;
    input = LatinInput();
    // LatinInput names no font but kFont, so the language characters are looked up there too.
    input.languageCharacters = u"暴";  // DejaVu has no CJK
    EXPECT_FALSE(DamageTextAtlasBuilder::Build(input, &error));
    EXPECT_EQ(error, "Language font has no glyph for U+66B4");
}

// Each popup of the burst in its own colour and its own part of the frame, in
// fractions of the frame from the top left, with the background around them:
// a popup drawn in the wrong place, the wrong colour, or not at all fails.
TEST(FloatingTextDemoTest, DrawsEachPopupInItsColourWhereItWasSpawned) {
    if (!host::GraphicsDevice::Capabilities().available) GTEST_SKIP() << "no OpenGL 4.5";
    host::test::TempDir dir;
    std::string error;
    // The popups' minimum pixel counts belong to this frame size; a larger or smaller frame needs
    // other numbers.
    ASSERT_TRUE(RenderFloatingTextDemo(dir.path() / "demo.png", &error, 320, 180)) << error;
    auto image = host::Image::ReadPng(dir.path() / "demo.png");
    ASSERT_TRUE(image);

    struct Box {
        float left, right, top, bottom;
        bool Holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };
    // Makes a colour test that accepts a squared RGB distance below 1600: 20 off in each channel
    // (1200) passes, 25 off (1875) does not. The inner lambda copies r, g and b because it
    // outlives this call.
    const auto near = [](int r, int g, int b) {
        return [=](const std::uint8_t* p) {
            const int dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
            return dr * dr + dg * dg + db * db < 40 * 40;
        };
    };
    struct Popup {
        const char* name;
        std::function<bool(const std::uint8_t*)> is;
        std::vector<Box> where;  // the colour appears here and nowhere else; at least `minimum` pixels in each
        int minimum;
    };
    // At 320 by 180 the first box spans about 64 by 27 pixels, of which at least 100 must be
    // white. The gold text is matched by ranges instead of a distance: blue below 120 rules out
    // white, green above 150 rules out the red.
    const Popup popups[] = {
        {"1234 in white", near(255, 255, 255), {{0.15f, 0.35f, 0.26f, 0.41f}}, 100},
        {"-587 in orange on the arc", near(255, 140, 77), {{0.13f, 0.26f, 0.45f, 0.56f}}, 25},
        {"+2500 in green", near(89, 255, 115), {{0.63f, 0.89f, 0.34f, 0.49f}}, 200},
        {"99999 in red, and the red icon of the super critical",
         near(255, 77, 51),
         {{0.37f, 0.66f, 0.19f, 0.40f}, {0.37f, 0.52f, 0.62f, 0.80f}},
         50},
        {"the super critical's gold text",
         [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[1] < 235 && p[2] < 120; },
         {{0.48f, 0.64f, 0.63f, 0.75f}},
         40},
    };
    for (const Popup& popup : popups) {
        SCOPED_TRACE(popup.name);
        // One count per box, so a colour with two boxes must reach its minimum in both; a surplus
        // in one cannot cover for the other.
        std::vector<int> inside(popup.where.size(), 0);
        int outside = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                if (!popup.is(image->at(x, y))) continue;
                // Image rows run up from the bottom, as GL reads them.
                const float fx = (x + 0.5f) / image->width, fy = 1 - (y + 0.5f) / image->height;
                bool placed = false;
                for (std::size_t i = 0; i < popup.where.size(); ++i)
                    if (popup.where[i].Holds(fx, fy)) {
                        ++inside[i];
                        placed = true;
                    }
                // A matching pixel that no box holds is a stray, and a single one fails the popup.
                outside += placed ? 0 : 1;
            }
        for (int count : inside) EXPECT_GE(count, popup.minimum);
        EXPECT_EQ(outside, 0);
    }
    // The four corners and the middle, which lies at about (0.50, 0.50) and in none of the boxes
    // above. This catches a wrong clear colour, which the popup checks alone could miss.
    const auto background = near(31, 36, 51);
    for (auto [x, y] : {std::pair{0, 0},
                        {image->width - 1, 0},
                        {0, image->height - 1},
                        {image->width - 1, image->height - 1},
                        {image->width / 2, image->height / 2}})
        EXPECT_TRUE(background(image->at(x, y))) << x << "," << y;
}

}  // namespace
}  // namespace resident::Game::FloatingText

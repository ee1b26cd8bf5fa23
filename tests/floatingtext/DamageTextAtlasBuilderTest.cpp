#include <gtest/gtest.h>

#include <filesystem>

#include "host/app/PackagedFiles.h"
#include "host/graphics/GraphicsDevice.h"
#include "support/EngineFixture.h"
#include "tools/lib/DamageTextAtlasBuilder.h"
#include "tools/lib/FloatingTextDemo.h"

namespace resident::Game::FloatingText {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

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
    EXPECT_EQ(DamageTextAtlasBuilder::CollectCharacters({u"MISS", u"BLOCK ED"}), u"MISBLOCKED");
    std::string error;
    auto built = DamageTextAtlasBuilder::Build(LatinInput(), &error);
    ASSERT_TRUE(built) << error;
    host::test::TempDir a, b;
    DamageTextAtlasBuilder::Write(*built, a.path(), "en");
    DamageTextAtlasBuilder::Write(*DamageTextAtlasBuilder::Build(LatinInput(), &error), b.path(), "en");
    for (const char* file : {"en.glyphatlas", "en_shared.png", "en_language.png"}) {
        auto first = host::PackagedFiles(a.path()).Read(file);
        ASSERT_TRUE(first) << file;
        EXPECT_EQ(first, host::PackagedFiles(b.path()).Read(file)) << file;
    }

    auto loaded = DamageTextGlyphAtlasFile::Load(a.path() / "en.glyphatlas", &error);
    ASSERT_TRUE(loaded) << error;
    std::optional<std::string> invalid;
    EXPECT_TRUE(loaded->atlas->ValidateRuntime("en", invalid)) << invalid.value_or("");
    EXPECT_EQ(loaded->atlas->Glyphs().size(), 38u + 3u + 10u);

    // The distance field is inside-high: the middle of the '-' bar is ink.
    DamageTextGlyph minus;
    ASSERT_TRUE(loaded->atlas->TryGetGlyph(u'-', minus));
    const host::Image& image = built->sharedAtlas;
    int cx = static_cast<int>((minus.uvRect.x + minus.uvRect.width / 2) * static_cast<float>(image.width));
    int cy = static_cast<int>((minus.uvRect.y + minus.uvRect.height / 2) * static_cast<float>(image.height));
    EXPECT_GT(image.at(cx, cy)[3], 128);
    EXPECT_LT(image.at(static_cast<int>(minus.uvRect.x * static_cast<float>(image.width)) + 1, cy)[3], 128);
}

TEST(DamageTextAtlasBuilderTest, ReportsWhatItCannotBuild) {
    std::string error;
    auto input = LatinInput();
    input.sharedFont = "/nonexistent.ttf";
    EXPECT_FALSE(DamageTextAtlasBuilder::Build(input, &error));
    EXPECT_EQ(error, "Cannot read font /nonexistent.ttf");
    if (!std::filesystem::exists(kFont)) return;
    input = LatinInput();
    input.languageCharacters = u"暴";  // DejaVu has no CJK
    EXPECT_FALSE(DamageTextAtlasBuilder::Build(input, &error));
    EXPECT_EQ(error, "Language font has no glyph for U+66B4");
}

TEST(FloatingTextDemoTest, WritesABurstOfPopups) {
    if (!host::GraphicsDevice::Capabilities().available) GTEST_SKIP() << "no OpenGL 4.5";
    host::test::TempDir dir;
    std::string error;
    ASSERT_TRUE(RenderFloatingTextDemo(dir.path() / "demo.png", &error, 320, 180)) << error;
    auto image = host::Image::ReadPng(dir.path() / "demo.png");
    ASSERT_TRUE(image);
    int bright = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) bright += image->at(x, y)[0] > 200 || image->at(x, y)[1] > 200;
    EXPECT_GT(bright, 300);
}

}  // namespace
}  // namespace resident::Game::FloatingText

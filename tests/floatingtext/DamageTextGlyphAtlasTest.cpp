/*
 * Checks the glyph atlas from validation through lookup and shader output to loading from disk. An
 * AtlasFixture builds an atlas with its textures, mostly from ValidGlyphs, whose indexes match the
 * glyph ids in the slots edited here. Some inputs break more than one rule, so the expected
 * messages also fix the order of the checks. Lookups write to an output argument, and tests reuse
 * one variable to see what a miss leaves in it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "floatingtext/AtlasFixture.h"
#include "host/graphics/PropertyBlock.h"
#include "support/EngineFixture.h"

namespace resident::Game::FloatingText {
namespace {

using test::AtlasFixture;
using test::Glyph;
using test::ValidGlyphs;

// The error starts as "unset", so a successful run has to clear it: true with the text left in
// place fails here, as does false without a message.
std::optional<std::string> Validate(DamageTextGlyphAtlas& atlas, std::string_view language = "zh-CN") {
    std::optional<std::string> error = "unset";
    bool ok = atlas.ValidateRuntime(language, error);
    EXPECT_EQ(ok, !error.has_value());
    return error;
}

// Resizing to 41 keeps ids 0 to 40, so an atlas with no glyph from slot 41 on still validates.
TEST(DamageTextGlyphAtlasTest, ValidAtlasNeedsOnlySlotsUpTo40) {
    auto glyphs = ValidGlyphs();
    glyphs.resize(41);
    AtlasFixture f(glyphs);
    EXPECT_EQ(Validate(*f.atlas), std::nullopt);
}

struct ValidationCase {
    const char* name;
    std::function<void(std::vector<DamageTextGlyph>&)> edit;
    std::string message;
};

class ValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationTest, ReportsTheFirstProblem) {
    auto glyphs = ValidGlyphs();
    GetParam().edit(glyphs);
    AtlasFixture f(glyphs);
    EXPECT_EQ(Validate(*f.atlas), GetParam().message);
}

// The count is checked before the ids: the padding of TooMany repeats id 100, yet the report is
// about 129 glyphs. Id 128 is out of range and gets the same wording as a repeat.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, ValidationTest,
    ::testing::Values(
        ValidationCase{"TooMany",
                       [](auto& g) {
                           while (g.size() < 129) g.push_back(Glyph(100, u'a', GlyphRenderMode::LanguageSdfGlyph));
                       },
                       "Invalid glyph count: 129."},
        ValidationCase{"None", [](auto& g) { g.clear(); }, "Invalid glyph count: 0."},
        ValidationCase{"DuplicateId", [](auto& g) { g.push_back(g[12]); }, "Invalid or duplicate glyph id: 12."},
        ValidationCase{"IdOutOfRange",
                       [](auto& g) { g.push_back(Glyph(128, u'z', GlyphRenderMode::LanguageSdfGlyph)); },
                       "Invalid or duplicate glyph id: 128."},
        ValidationCase{"WrongMode", [](auto& g) { g[39].renderMode = GlyphRenderMode::SharedSdfGlyph; },
                       "Glyph slot 39 has render mode SharedSdfGlyph, expected ColorSprite."},
        ValidationCase{"LanguageSlotAsShared", [](auto& g) { g[41].renderMode = GlyphRenderMode::SharedSdfGlyph; },
                       "Glyph slot 41 has render mode SharedSdfGlyph, expected LanguageSdfGlyph."},
        ValidationCase{"MissingSlots",
                       [](auto& g) {
                           // Erasing the higher index first keeps index 5 pointing at slot 5. With
                           // both gone, the report names the lower slot.
                           g.erase(g.begin() + 20);
                           g.erase(g.begin() + 5);
                       },
                       "Required glyph slot 5 is missing."}),
    [](const ::testing::TestParamInfo<ValidationCase>& p) { return p.param.name; });

// An empty glyph list would give a count error by itself, so the first two messages show that
// language and schema are checked earlier. The third step supplies valid glyphs and withholds the
// language texture.
TEST(DamageTextGlyphAtlasTest, AtlasWideChecksComeBeforeTheGlyphs) {
    AtlasFixture f(std::vector<DamageTextGlyph>{});
    EXPECT_EQ(Validate(*f.atlas, "en"), "Atlas language mismatch. Expected=en, Actual=zh-CN");
    f.atlas->SetBuildData("zh-CN", 4, "", f.language.get(), f.shared.get(), {}, {});
    EXPECT_EQ(Validate(*f.atlas), "Atlas schema mismatch. Expected=5, Actual=4");
    f.atlas->SetBuildData("zh-CN", 5, "", nullptr, f.shared.get(), ValidGlyphs(), {});
    EXPECT_EQ(Validate(*f.atlas), "Atlas texture reference is missing.");
}

TEST(DamageTextGlyphAtlasTest, CharacterLookupKeepsTheFirstAndIdLookupTheLast) {
    auto glyphs = ValidGlyphs();
    // Id 50 repeats the character of id 0; the next line repeats id 7, with a size scale of 9 to
    // tell it from the original.
    glyphs.push_back(Glyph(50, u'0', GlyphRenderMode::LanguageSdfGlyph));
    glyphs.push_back(Glyph(7, u'Q', GlyphRenderMode::SharedSdfGlyph, 9));
    AtlasFixture f(glyphs);
    DamageTextGlyph g;
    ASSERT_TRUE(f.atlas->TryGetGlyph(u'0', g));
    EXPECT_EQ(g.glyphId, 0u);
    ASSERT_TRUE(f.atlas->TryGetGlyphById(7, g));
    EXPECT_EQ(g.sizeScale.x, 9);
    EXPECT_FALSE(f.atlas->TryGetGlyph(0, g));  // sprites have no character
    // Fills g with slot 38, so the id of 0 after the following miss shows that the output was
    // reset.
    EXPECT_TRUE(f.atlas->TryGetGlyphById(38, g));
    EXPECT_FALSE(f.atlas->TryGetGlyph(u'~', g));
    EXPECT_EQ(g.glyphId, 0u);

    // Replacing the glyphs must also renew the lookups: a character missed a moment ago is found
    // and an old one is gone.
    f.atlas->SetGlyphs(std::vector{Glyph(3, u'~', GlyphRenderMode::SharedSdfGlyph)});
    EXPECT_TRUE(f.atlas->TryGetGlyph(u'~', g));
    EXPECT_FALSE(f.atlas->TryGetGlyph(u'0', g));
}

TEST(DamageTextGlyphAtlasTest, EntryLookupIsCaseSensitiveAndCountsEveryCall) {
    AtlasFixture f;
    DamageTextLocalizedEntry e;
    ASSERT_TRUE(f.atlas->TryGetLocalizedEntry("Crit", e));
    EXPECT_EQ(e.Text(), "暴击");
    EXPECT_TRUE(e.HasColorOverride());
    ASSERT_TRUE(f.atlas->TryGetLocalizedEntry("crit", e));
    EXPECT_EQ(e.Text(), "lower");
    // The miss counts as the third call and replaces the "crit" entry still held in e.
    EXPECT_FALSE(f.atlas->TryGetLocalizedEntry("", e));
    EXPECT_EQ(e.Key(), "");
    EXPECT_EQ(f.atlas->LocalizedEntryLookupCount(), 3);
    f.atlas->ResetLookupDiagnostics();
    EXPECT_EQ(f.atlas->LocalizedEntryLookupCount(), 0);
}

TEST(DamageTextGlyphAtlasTest, WritesTheShaderInputsWithFallbacks) {
    AtlasFixture f;
    host::PropertyBlock block;
    f.atlas->ApplyToPropertyBlock(&block);
    EXPECT_EQ(block.GetTexture("_TdSharedAtlas"), f.shared.get());
    EXPECT_EQ(block.GetTexture("_TdLanguageAtlas"), f.language.get());
    EXPECT_FLOAT_EQ(block.GetFloat("_TdFaceDilate"), 0.297f);
    EXPECT_FLOAT_EQ(block.GetFloat("_TdScaleRatioA"), 0.75f);
    EXPECT_FLOAT_EQ(block.GetFloat("_TdSharedTextureHeight"), 8);
    EXPECT_EQ(block.GetColor("_TdOutlineColor"), host::Color::black());
    EXPECT_FALSE(block.Has("_TdWeightBold"));

    // Without textures the two atlases differ: the shared one stays unset, while the language one
    // falls back to white with a height of 1. The null block at the end must be accepted.
    DamageTextGlyphAtlas empty;
    host::PropertyBlock fallback;
    empty.ApplyToPropertyBlock(&fallback);
    EXPECT_FALSE(fallback.Has("_TdSharedAtlas"));
    EXPECT_EQ(fallback.GetTexture("_TdLanguageAtlas"), host::Texture2D::white());
    EXPECT_FLOAT_EQ(fallback.GetFloat("_TdLanguageTextureHeight"), 1);
    empty.ApplyToPropertyBlock(nullptr);
}

TEST(DamageTextGlyphAtlasTest, AssetFileRoundTripsWithItsTextures) {
    host::test::TempDir dir;
    AtlasFixture f;
    ASSERT_TRUE(f.shared->image().WritePng(dir.path() / "shared.png"));
    ASSERT_TRUE(f.language->image().WritePng(dir.path() / "lang.png"));
    // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
    // closed before Load opens it.
    std::ofstream(dir.path() / "zh.glyphatlas") << f.atlas->Serialize("lang.png", "shared.png");

    std::string error;
    auto file = DamageTextGlyphAtlasFile::Load(dir.path() / "zh.glyphatlas", &error);
    ASSERT_TRUE(file) << error;
    std::optional<std::string> invalid;
    EXPECT_TRUE(file->atlas->ValidateRuntime("zh-CN", invalid)) << invalid.value_or("");
    EXPECT_EQ(file->atlas->Glyphs().size(), f.atlas->Glyphs().size());
    EXPECT_EQ(file->atlas->Glyphs()[41].character, u'暴');
    EXPECT_EQ(file->atlas->SharedAtlasTexture()->height(), 8);
    // Serialising again under the same texture names compares all written fields at once,
    // including those without a check of their own.
    EXPECT_EQ(file->atlas->Serialize("lang.png", "shared.png"), f.atlas->Serialize("lang.png", "shared.png"));
}

TEST(DamageTextGlyphAtlasTest, MalformedAssetsAreRefusedAndTexturePathsStayBesideTheAsset) {
    host::test::TempDir dir;
    DamageTextGlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Deserialize("[1,2]", nullptr, &error));
    EXPECT_FALSE(atlas.Deserialize(R"({"_glyphs":[{"glyphId":-1}]})", nullptr, &error));
    EXPECT_FALSE(atlas.Deserialize(R"({"_glyphs":[{"uvRect":[1,2]}]})", nullptr, &error));
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it is refused instead of
    // becoming infinity. The colour channel below covers the negative side.
    EXPECT_FALSE(atlas.Deserialize(R"({"_glyphs":[{"advance":1e39}]})", nullptr, &error));
    EXPECT_FALSE(atlas.Deserialize(R"({"_outlineColor":[0,0,-1e300,1]})", nullptr, &error));
    EXPECT_FALSE(atlas.Deserialize(R"({"_faceDilate":"x"})", nullptr, &error));
    EXPECT_NE(error.find("_faceDilate"), std::string::npos);

    // A texture path that climbs out of the asset's directory costs just the texture: the load
    // succeeds, the pointer is null and the language name is kept.
    std::ofstream(dir.path() / "a.json") << R"({"_languageName":"en","_sharedAtlasTexture":"../../etc/x.png"})";
    auto file = DamageTextGlyphAtlasFile::Load(dir.path() / "a.json", &error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->atlas->SharedAtlasTexture(), nullptr);
    EXPECT_EQ(file->atlas->LanguageName(), "en");
}

}  // namespace
}  // namespace resident::Game::FloatingText

/*
 * Packs a small source tree, fetches the result back through a file URL and loads a hero prefab
 * from it, so that the packer and the runtime loader are checked against each other. The fixture
 * writes the tree and the pack options into one temporary folder. The first test goes on to
 * instantiate the prefab, check that its asset fields share objects, and follow the reference
 * count down as the hero is destroyed. The second adds one broken file at a time to a good tree
 * and expects the packer to throw with a message that names the fault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "crates/AssetHandle.h"
#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "host/Errors.h"
#include "host/animation/Animation.h"
#include "host/graphics/Image.h"
#include "host/graphics/SpriteRenderer.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneObject.h"
#include "host/skeleton/SkeletonAnimation.h"
#include "render/HeroRelation.h"
#include "support/ContentDownload.h"
#include "support/ContentKey.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"
#include "tools/lib/ContentPacker.h"

namespace resident {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The idle clip turns the root bone from 0 to 30 degrees over one second, which gives the first
// test an exact pose to compare at half a second.
constexpr const char* kSkeleton = R"({"name": "hero", "atlas": "Assets/zPak/Hero/hero.spriteatlas",
  "bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": [{"name": "default", "attachments": {"body": {"body": {"sprite": "hero_body"}}}}],
  "animations": [{"name": "idle", "bones": {"root": {"rotate": [[0, 0], [1, 30]]}}}]})";

// Two components name the same skeleton asset, which is what the sharing and reference count
// checks rely on. The shadow's sprite is addressed by a path made of the atlas path without its
// extension and then the sprite name.
constexpr const char* kHeroTemplate = R"({"name": "Hero",
  "children": [{"name": "Shadow", "components": [
    {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "Assets/zPak/Hero/hero/hero_body.sprite"}}}]}],
  "components": [
  {"type": "SkeletonAnimation", "fields": {"skeletonDataAsset": {"asset": "Assets/zPak/Hero/hero_SkeletonData.skeleton"},
                                           "AnimationName": "idle"}},
  {"type": "HeroRelation", "fields": {"SkeletonDataAsset": {"asset": "Assets/zPak/Hero/hero_SkeletonData.skeleton"}}},
  {"type": "Animation", "fields": {"playAutomatically": false,
                                   "clips": [{"asset": "Assets/zPak/Camera/anim_cam_shake.anim"}]}}]})";

class ContentAssetsTest : public host::test::EngineFixture {
protected:
    fs::path Source() {
        // Writes the whole tree on every call, over whatever is there, so a loop can call it again
        // for each case.
        const fs::path source = temp_.path() / "source";
        host::Image png(8, 8, 4);
        fs::create_directories(source / "Assets/zPak/Hero");
        EXPECT_TRUE(png.WritePng(source / "Assets/zPak/Hero/hero.png"));
        Write(
            source / "Assets/zPak/Hero/hero.spriteatlas",
            R"({"texture": "hero.png", "sprites": [{"name": "hero_body", "rect": [0, 0, 8, 8], "pivot": [0.5, 0]}]})");
        Write(source / "Assets/zPak/Hero/hero_SkeletonData.skeleton", kSkeleton);
        Write(source / "Assets/zPak/Camera/anim_cam_shake.anim",
              R"({"name": "anim_cam_shake", "length": 0.3,
                  "curves": [{"property": "localPosition.x", "keys": [[0, 0], [0.3, 0]]}]})");
        Write(source / "Assets/zPak/Views/Hero.prefab", kHeroTemplate);
        return source;
    }
    crates::pack::PackOptions Options(const fs::path& source) {
        crates::pack::PackOptions options;
        options.source = source;
        options.cdn = temp_.path() / "cdn";
        options.app = temp_.path() / "app";
        options.signingKey = crates::test::UseContentKey(temp_.path() / "key");
        return options;
    }
    host::test::TempDir temp_;
};

TEST_F(ContentAssetsTest, PackedSkeletonsAndClipsLoadThroughTheAssetReferencesOfATemplate) {
    const auto options = Options(Source());
    crates::pack::ContentPacker::Pack(options);
    crates::CratesSettings::cacheFolder = temp_.path() / "cache";
    crates::CratesSettings::verifyMode = crates::VerifyMode::Size;
    // The packer's output folder itself serves as the download source, so no HTTP server is
    // needed.
    crates::CratesSettings::downloadURL = "file://" + options.cdn.string();
    crates::test::DownloadMainContent([&] { Step(); });
    // A fatal assertion inside a helper only returns from that helper, so the test has to stop
    // itself here before it uses content that did not arrive.
    ASSERT_FALSE(HasFatalFailure());

    crates::AssetHandlePtr view = crates::Crates::LoadAsset("Assets/zPak/Views/Hero.prefab");
    auto* tpl = view->GetAsset<host::ObjectTemplate>();
    ASSERT_NE(tpl, nullptr) << view->lastError();
    host::SceneObject* hero = host::Instantiate(*tpl);
    auto* skeleton = hero->GetComponent<host::SkeletonAnimation>();
    ASSERT_NE(skeleton->skeletonDataAsset.get(), nullptr);
    EXPECT_EQ(skeleton->skeletonDataAsset->name(), "hero_SkeletonData");
    EXPECT_NE(skeleton->skeletonDataAsset->FindSprite("hero_body"), nullptr);
    // Both fields must resolve to one loaded object, not to two equal copies.
    EXPECT_EQ(hero->GetComponent<HeroRelation>()->SkeletonDataAsset.get(), skeleton->skeletonDataAsset.get());
    EXPECT_TRUE(hero->GetComponent<host::Animation>()->Play("anim_cam_shake"));
    auto* shadow = hero->transform().Find("Shadow")->sceneObject().GetComponent<host::SpriteRenderer>();
    ASSERT_NE(shadow->sprite(), nullptr);
    EXPECT_EQ(shadow->sprite(), skeleton->skeletonDataAsset->FindSprite("hero_body"));
    // Half of the one-second turn to 30 degrees: 30 × 0.5 = 15.
    skeleton->Update(0.5f);
    EXPECT_NEAR(skeleton->skeleton()->pose()[0].rotation, 15, 1e-4f);

    crates::AssetHandlePtr data = crates::Crates::LoadAsset("Assets/zPak/Hero/hero_SkeletonData.skeleton");
    EXPECT_EQ(data->refCount(), 3);  // the two fields and this load
    host::Object::DestroyImmediate(hero);
    // Destroying the hero gives back the references of its two fields, 3 - 2 = 1, and leaves the
    // one held by this test's own load.
    EXPECT_EQ(data->refCount(), 1);
    data->Release();
    view->Release();
}

TEST_F(ContentAssetsTest, ThePackerRefusesSkeletonsAndClipsTheClientCouldNotLoad) {
    struct Case {
        const char* file;
        const char* text;
        // A part of the expected message, searched for anywhere in the exception text.
        const char* fault;
    };
    // In order: a skin that uses a sprite the atlas does not define, an atlas path that does not
    // exist, an empty bone list and a negative clip length.
    const Case cases[] = {
        {"Assets/zPak/Hero/bad.skeleton",
         R"({"name": "bad", "atlas": "Assets/zPak/Hero/hero.spriteatlas", "bones": [{"name": "root"}],
             "slots": [{"name": "s", "bone": "root"}],
             "skins": [{"name": "default", "attachments": {"s": {"a": {"sprite": "hero_arm"}}}}]})",
         "Assets/zPak/Hero/bad.skeleton: skins: no sprite 'hero_arm' in Assets/zPak/Hero/hero.spriteatlas"},
        {"Assets/zPak/Hero/lost.skeleton",
         R"({"name": "lost", "atlas": "Assets/zPak/Hero/none.spriteatlas", "bones": [{"name": "root"}]})",
         "is not a sprite atlas of the source tree"},
        {"Assets/zPak/Hero/boneless.skeleton", R"({"name": "b", "bones": []})", "a skeleton needs a bone"},
        {"Assets/zPak/Camera/short.anim", R"({"name": "s", "length": -1, "curves": []})",
         "Assets/zPak/Camera/short.anim: length"},
    };
    for (const Case& c : cases) {
        const fs::path source = Source();
        Write(source / c.file, c.text);
        try {
            crates::pack::ContentPacker::Pack(Options(source));
            // Reached only if the packer accepted the file. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "packed " << c.file;
        } catch (const host::InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // The bad file must go before the next round, or its fault could be reported in place of
        // the next one.
        fs::remove(source / c.file);
    }
}

}  // namespace
}  // namespace resident

/*
 * Exercises setting sprites by name on UI images, sprite renderers and raw images, using the
 * fixture's bundles. A test makes a request through the static ResMgrExtension calls, steps the
 * engine until the picture or the bundle count changes, then checks what is shown and, for images,
 * which name is on record. These records outlive a test, so tests that count them destroy their
 * objects and step once before cleaning.
 */
#include "host/graphics/SpriteRenderer.h"
#include "host/ui/RawImage.h"
#include "host/ui/UIImage.h"
#include "resources/ContentFixture.h"
#include "resources/ResMgrExtension.h"

namespace resident {

namespace {

using resources_test::ContentFixture;

class SpriteAssignment : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // The latest-request table is process-wide; images of earlier tests are gone.
        ResMgrExtension::CleanSpriteDic();
    }

    host::UIImage* NewImage(const char* name) { return host::SceneObject::Create(name)->AddComponent<host::UIImage>(); }

    // Yields a name even when no sprite is set, so polling conditions can compare it from the
    // first step on.
    static std::string Shown(const host::UIImage* image) {
        return image->sprite() ? image->sprite()->name() : "(none)";
    }
};

// "a" comes from a bundle that is fetched first, so it finishes after "b".
TEST_F(SpriteAssignment, LatestRequestWinsOverASlowerEarlierLoad) {
    auto* image = NewImage("icon");
    int finished = 0;
    ResMgrExtension::SetSprite(image, "a", [&](host::UIImage*) { ++finished; });
    ResMgrExtension::SetSprite(image, "b", [&](host::UIImage*) { ++finished; });
    RunUntil([&] { return Shown(image) == "b"; });
    RunUntil([&] { return store().loadedBundleCount() == 2; });  // "a" has arrived too
    // Five more steps give a late completion of "a" the chance to overwrite the picture; without
    // them the next check could pass too early.
    Step(5);
    EXPECT_EQ(Shown(image), "b");
    EXPECT_EQ(finished, 1) << "only the latest request reports";
    EXPECT_EQ(ResMgrExtension::GetCurrentSpriteName(image), "b");
    host::Object::Destroy(&image->sceneObject());
    Step();
    // Two requests for the same image left one record, so the count is 1, not 2.
    EXPECT_EQ(ResMgrExtension::CleanSpriteDic(), 1);
}

TEST_F(SpriteAssignment, RendererTakesWhicheverArrives) {
    auto* renderer = host::SceneObject::Create("world")->AddComponent<host::SpriteRenderer>();
    ResMgrExtension::SetSprite(renderer, "c");
    RunUntil([&] { return renderer->sprite() != nullptr; });
    EXPECT_EQ(renderer->sprite()->name(), "c");
    ResMgrExtension::SetSprite(renderer, "nope");
    // A failed load changes no sprite that could be waited for, so a fixed number of steps is run
    // instead.
    Step(5);
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "加载Sprite失败 : nope"));
    EXPECT_EQ(renderer->sprite()->name(), "c") << "a failed load keeps the old sprite";
    host::Object::Destroy(&renderer->sceneObject());
    Step();
    EXPECT_EQ(store().loadedBundleCount(), 1u) << "a view-atlas sprite stays pinned to the resource manager";
}

TEST_F(SpriteAssignment, EmptyNamesSetThePlaceholderWithoutALoad) {
    auto placeholder = Run(resMgr_->LoadAssetAsync("c", crates::AssetTypes::Sprite()));
    ASSERT_TRUE(placeholder && *placeholder);
    resMgr_->Empty = (*placeholder)->GetAsset<host::Sprite>();
    resMgr_->EmptyTexture = resMgr_->Empty->texture();
    auto* image = NewImage("icon");
    // Each round shows "b" first, so the placeholder seen afterwards must come from that round's
    // call. No step lies between the call and the check: the placeholder has to be there on
    // return.
    for (const char* name : {"empty", ""}) {
        ResMgrExtension::SetSprite(image, "b");
        RunUntil([&] { return Shown(image) == "b"; });
        ResMgrExtension::SetSprite(image, name);
        EXPECT_EQ(image->sprite(), resMgr_->Empty.get()) << name;
        EXPECT_EQ(ResMgrExtension::GetCurrentSpriteName(image), name);
    }
    auto* raw = host::SceneObject::Create("raw")->AddComponent<host::RawImage>();
    ResMgrExtension::SetEmpty(raw);
    EXPECT_EQ(raw->texture(), resMgr_->EmptyTexture.get());
    (*placeholder)->Release();
}

TEST_F(SpriteAssignment, CleanSpriteDicDropsOnlyDestroyedImages) {
    auto* kept = NewImage("kept");
    host::UIImage* gone[] = {NewImage("gone1"), NewImage("gone2")};
    ResMgrExtension::SetSprite(kept, "empty");
    for (auto* image : gone) ResMgrExtension::SetSprite(image, "empty");
    for (auto* image : gone) host::Object::Destroy(&image->sceneObject());
    Step();
    // Three images have records and two of them are destroyed, so the first sweep returns 2 and a
    // repeat returns 0.
    EXPECT_EQ(ResMgrExtension::CleanSpriteDic(), 2);
    EXPECT_EQ(ResMgrExtension::GetCurrentSpriteName(kept), "empty");
    EXPECT_EQ(ResMgrExtension::CleanSpriteDic(), 0);
    host::Object::Destroy(&kept->sceneObject());
    Step();
    ResMgrExtension::CleanSpriteDic();
}

}  // namespace

}  // namespace resident

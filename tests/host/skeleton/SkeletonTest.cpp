#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "host/Errors.h"
#include "host/graphics/Sprite.h"
#include "host/graphics/SpriteAtlas.h"
#include "host/graphics/Texture2D.h"
#include "host/skeleton/Skeleton.h"
#include "host/skeleton/SkeletonAnimation.h"
#include "host/skeleton/SkeletonData.h"
#include "host/skeleton/SkeletonDataAsset.h"
#include "support/RenderFixture.h"

namespace resident::host {
namespace {

// A root with an arm one unit up; the arm holds a square sprite and swings a
// quarter turn over one second in "swing".
constexpr const char* kArm = R"({"name": "arm", "atlas": "Assets/arm.spriteatlas",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "y": 1},
            {"name": "hand", "parent": "arm", "x": 1}],
  "slots": [{"name": "hand", "bone": "hand", "attachment": "block"}],
  "skins": [{"name": "default", "attachments": {"hand": {"block": {"sprite": "block"}}}},
            {"name": "red", "attachments": {"hand": {"block": {"sprite": "redblock"}}}}],
  "animations": [{"name": "swing", "bones": {"arm": {"rotate": [[0, 0], [1, 90]]}}},
                 {"name": "reach", "bones": {"arm": {"translate": [[0, 0, 0], [2, 0, -1]],
                                                      "scale": [[0, 1, 1], [2, 2, 1]]}}}]})";

Vec3 Origin(const Matrix4& m) {
    return m.MultiplyPoint({0, 0, 0});
}

TEST(SkeletonDataTest, PosesBonesThroughTheirParentsAndAnimatesFromTheSetupPose) {
    const SkeletonData data = SkeletonData::Parse(kArm, "arm.skeleton");
    EXPECT_EQ(data.atlas, "Assets/arm.spriteatlas");
    EXPECT_EQ(data.FindAnimation("swing")->duration, 1);
    Skeleton skeleton(data);
    Vec3 hand = Origin(skeleton.BoneMatrix(2));
    EXPECT_NEAR(hand.x, 1, 1e-5);
    EXPECT_NEAR(hand.y, 1, 1e-5);

    // Half way, the arm has turned 45 degrees and carries the hand with it.
    skeleton.Apply(*data.FindAnimation("swing"), 0.5f, false);
    skeleton.UpdateWorldTransform();
    hand = Origin(skeleton.BoneMatrix(2));
    EXPECT_NEAR(hand.x, 0.70711f, 1e-4);
    EXPECT_NEAR(hand.y, 1.70711f, 1e-4);
    // Looping wraps; without it the end holds.
    skeleton.Apply(*data.FindAnimation("swing"), 1.5f, true);
    EXPECT_NEAR(skeleton.pose()[1].rotation, 45, 1e-4);
    skeleton.Apply(*data.FindAnimation("swing"), 1.5f, false);
    EXPECT_NEAR(skeleton.pose()[1].rotation, 90, 1e-4);
    // Translation adds to the setup position, scale multiplies it.
    skeleton.SetToSetupPose();
    skeleton.Apply(*data.FindAnimation("reach"), 1, false);
    EXPECT_NEAR(skeleton.pose()[1].position.y, 0.5f, 1e-5);
    EXPECT_NEAR(skeleton.pose()[1].scale.x, 1.5f, 1e-5);

    EXPECT_TRUE(skeleton.SetSkin("red"));
    EXPECT_EQ(skeleton.AttachmentOf(0)->sprite, "redblock");
    EXPECT_FALSE(skeleton.SetSkin("blue"));
    EXPECT_EQ(data.SpriteNames(), (std::vector<std::string>{"block", "redblock"}));
}

TEST(SkeletonDataTest, RefusesDataThatNamesWhatIsNotThere) {
    struct Case {
        const char* json;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"name": "s", "bones": []})", "a skeleton needs a bone"},
        {R"({"name": "s", "bones": [{"name": "a"}, {"name": "b"}]})", "only the first bone may lack a parent"},
        {R"({"name": "s", "bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "no earlier bone of that name"},
        {R"({"name": "s", "bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})", "the name 'a' is taken"},
        {R"({"name": "s", "bones": [{"name": "a"}], "slots": [{"name": "x", "bone": "b"}]})", "no bone of that name"},
        {R"({"name": "s", "bones": [{"name": "a"}], "skins": [{"name": "default",
             "attachments": {"x": {"y": {"sprite": "z"}}}}]})",
         "no slot of that name"},
        {R"({"name": "s", "bones": [{"name": "a"}], "animations": [{"name": "n",
             "bones": {"a": {"rotate": [[1, 0], [0.5, 1]]}}}]})",
         "ascending time"},
    };
    for (const Case& c : cases) {
        try {
            SkeletonData::Parse(c.json, "s.skeleton");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

class SkeletonRenderingTest : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        Image image(8, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                image.at(x, y)[x < 4 ? 1 : 0] = 255;  // green, then red
                image.at(x, y)[3] = 255;
            }
        atlas = std::make_unique<SpriteAtlas>("arm", std::make_unique<Texture2D>(std::move(image)));
        for (Sprite* s : {atlas->AddSprite("block", {0, 0, 4, 4}), atlas->AddSprite("redblock", {4, 0, 4, 4})})
            s->pixelsPerUnit = 8;  // half a unit square
        asset = std::make_unique<SkeletonDataAsset>(
            SkeletonData::Parse(kArm, "arm.skeleton"), [this](std::string_view name) { return atlas->GetSprite(name); },
            "arm.skeleton");
        auto* go = SceneObject::Create("Hero");
        go->transform().setPosition({-1, -1, 0});
        go->SetActive(false);
        skeleton = go->AddComponent<SkeletonAnimation>();
        skeleton->skeletonDataAsset = asset.get();
        skeleton->AnimationName = "swing";
        skeleton->autoUpdate = false;
        go->SetActive(true);
    }
    std::unique_ptr<SpriteAtlas> atlas;
    std::unique_ptr<SkeletonDataAsset> asset;
    SkeletonAnimation* skeleton = nullptr;
};

TEST_F(SkeletonRenderingTest, ThePoseMovesThePixelsItsSpritesCover) {
    skeleton->Update(0);
    Step();
    // The hand is at (0, 0) in the world: the object's (−1, −1) plus the bones' (1, 1).
    EXPECT_EQ(AtWorld(0, 0).g, 255);
    EXPECT_EQ(AtWorld(-1, 1).g, 0);
    Step(3);  // without autoUpdate the frames alone do not move it
    EXPECT_EQ(AtWorld(0, 0).g, 255);

    skeleton->loop = false;
    skeleton->Update(1);  // a quarter turn: the hand swings to (−1, 1)
    Step();
    EXPECT_EQ(AtWorld(0, 0).g, 0);
    EXPECT_EQ(AtWorld(-1, 1).g, 255);
    EXPECT_EQ(skeleton->updateCount(), 2);
}

TEST_F(SkeletonRenderingTest, TheInitialSkinChoosesTheSprites) {
    Object::DestroyImmediate(&skeleton->sceneObject());
    auto* go = SceneObject::Create("Red");
    go->SetActive(false);
    auto* red = go->AddComponent<SkeletonAnimation>();
    red->skeletonDataAsset = asset.get();
    red->initialSkinName = "red";
    go->SetActive(true);
    Step();
    EXPECT_EQ(AtWorld(1, 1).r, 255);
}

// Assets are freed and loaded again while a model stays, and the allocator may hand the new one the freed
// one's address (here it is made to): the skeleton is built from what the field holds now, its slots, skins
// and all, not from what once lived there.
TEST_F(SkeletonRenderingTest, AnotherAssetInTheFieldIsBuiltAfreshEvenAtTheFreedOnesAddress) {
    alignas(SkeletonDataAsset) std::byte storage[sizeof(SkeletonDataAsset)];
    const auto lookup = [this](std::string_view name) { return atlas->GetSprite(name); };
    auto* dot = new (storage) SkeletonDataAsset(
        SkeletonData::Parse(R"({"name": "dot", "bones": [{"name": "root"}]})", "dot.skeleton"), lookup, "dot");
    skeleton->skeletonDataAsset = dot;
    skeleton->Update(0);
    Step();
    ASSERT_EQ(AtWorld(0, 0).g, 0);  // no slots, nothing drawn

    SkeletonData arm = SkeletonData::Parse(kArm, "arm.skeleton");
    dot->~SkeletonDataAsset();
    auto* second = new (storage) SkeletonDataAsset(std::move(arm), lookup, "arm.skeleton");
    skeleton->skeletonDataAsset = second;
    skeleton->Update(0);
    Step();
    EXPECT_EQ(skeleton->skeleton()->pose().size(), 3u);
    EXPECT_EQ(AtWorld(0, 0).g, 255);  // the arm's hand, through its own slot and skin
    skeleton->skeletonDataAsset = nullptr;
    second->~SkeletonDataAsset();
}

TEST(SkeletonDataAssetTest, RefusesSkinsWhoseSpritesTheAtlasLacks) {
    try {
        SkeletonDataAsset asset(
            SkeletonData::Parse(kArm, "arm.skeleton"), [](std::string_view) -> Sprite* { return nullptr; },
            "arm.skeleton");
        ADD_FAILURE();
    } catch (const InvalidDataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "arm.skeleton: skins: no sprite 'block' in the atlas 'Assets/arm.spriteatlas'");
    }
}

}  // namespace
}  // namespace resident::host

/*
 * Plays keyframed clips on a small scene and checks the values they write to transforms, then
 * checks how clip documents are parsed and refused. The fixture parses one clip and attaches it to
 * a rig with a child camera, and the tests advance time in steps of 0.1 seconds. Expected values
 * follow from linear interpolation between the keys around the current time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Errors.h"
#include "host/animation/Animation.h"
#include "host/animation/AnimationClip.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

// Each key is a pair of time and value. The path selects the target relative to the object that
// holds the Animation: "Camera" is the child, and the empty path is the rig itself.
constexpr const char* kShake = R"({"name": "anim_cam_shake", "length": 0.4, "curves": [
    {"path": "Camera", "property": "localPosition.x", "keys": [[0, 0], [0.2, 1], [0.4, 0.5]]},
    {"path": "", "property": "localScale.y", "keys": [[0, 1], [0.4, 3]]}]})";

class AnimationTest : public test::EngineFixture {
protected:
    // Automatic play is switched off so that time starts with a test's own Play call. The
    // Animation is handed a raw pointer, and the fixture keeps ownership of the clip.
    void SetUp() override {
        clip = AnimationClip::Parse(kShake, "anim_cam_shake.anim");
        rig = SceneObject::Create("Rig");
        camera = SceneObject::Create("Camera", &rig->transform());
        animation = rig->AddComponent<Animation>();
        animation->playAutomatically = false;
        animation->AddClip(clip.get());
    }
    std::unique_ptr<AnimationClip> clip;
    SceneObject* rig = nullptr;
    SceneObject* camera = nullptr;
    Animation* animation = nullptr;
};

TEST_F(AnimationTest, PlaysAClipByNameAlongItsKeysAndStopsAtTheEndWithTheLastValues) {
    EXPECT_FALSE(animation->Play("anim_missing"));
    EXPECT_FALSE(animation->isPlaying());
    ASSERT_TRUE(animation->Play("anim_cam_shake"));
    EXPECT_TRUE(animation->IsPlaying("anim_cam_shake"));
    // At 0.1 the camera is halfway to its key at 0.2, giving 0.5, and the scale is a quarter of
    // the way from 1 to 3, giving 1.5.
    Step(1, 0.1);
    EXPECT_NEAR(camera->transform().localPosition().x, 0.5f, 1e-5);
    EXPECT_NEAR(rig->transform().localScale().y, 1.5f, 1e-5);
    // At 0.3 the camera is halfway between 1 and 0.5, giving 0.75.
    Step(2, 0.1);
    EXPECT_NEAR(camera->transform().localPosition().x, 0.75f, 1e-5);
    // This reaches 0.5, past the length of 0.4, so the values must be held at the last keys and
    // not extrapolated.
    Step(2, 0.1);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_NEAR(camera->transform().localPosition().x, 0.5f, 1e-5);
    EXPECT_NEAR(rig->transform().localScale().y, 3, 1e-5);
}

TEST_F(AnimationTest, PlayingAgainRestartsFromTheBeginning) {
    animation->Play("anim_cam_shake");
    Step(3, 0.1);
    animation->Play("anim_cam_shake");
    // No frame has passed since Play, so the first key must be applied at once; the position was
    // 0.75 before the restart.
    EXPECT_NEAR(camera->transform().localPosition().x, 0, 1e-5);
    Step(1, 0.1);
    EXPECT_NEAR(camera->transform().localPosition().x, 0.5f, 1e-5);
}

TEST(AnimationClipTest, LoopingClipsWrapAndBadDocumentsAreRefusedWithTheirPath) {
    auto loop = AnimationClip::Parse(
        R"({"name": "spin", "length": 1, "wrapMode": "Loop",
            "curves": [{"property": "localEulerAngles.z", "keys": [[0, 0], [1, 90]]}]})",
        "spin.anim");
    EXPECT_EQ(loop->wrapMode(), WrapMode::Loop);
    // The curve names no path, which reads as the empty path.
    EXPECT_EQ(loop->bindings()[0].path, "");

    struct Case {
        const char* json;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"name": "a", "length": 0, "curves": []})", "length: the length must be above 0"},
        {R"({"name": "a", "length": 1, "wrapMode": "Bounce", "curves": []})", "unknown wrap mode 'Bounce'"},
        {R"({"name": "a", "length": 1, "curves": [{"property": "colour.r", "keys": []}]})",
         "unknown property 'colour.r'"},
        {R"({"name": "a", "length": 1, "curves": [{"property": "localScale.x", "keys": [[0.5, 1], [0.2, 1]]}]})",
         "keys must be in ascending time"},
        {R"({"name": "a", "length": 1, "curves": [{"property": "localScale.x", "keys": [[2, 1]]}]})",
         "outside the clip"},
    };
    for (const Case& c : cases) {
        try {
            AnimationClip::Parse(c.json, "a.anim");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            // Searching backwards from position 0 can match at the start alone, so this checks
            // that the message begins with the path.
            EXPECT_EQ(std::string(e.what()).rfind("a.anim: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace resident::host

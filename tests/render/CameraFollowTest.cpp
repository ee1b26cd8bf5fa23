/*
 * Checks that the camera rig jumps to its target once and then eases after it, that a sync can be
 * forced with an offset, and that a shake plays on request. The rig's position on activation
 * becomes its offset from the target, so the fixture places it and assigns the target first. The
 * last test covers the registration of VolumeControl on its own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/animation/Animation.h"
#include "host/animation/AnimationClip.h"
#include "host/scene/SceneObject.h"
#include "registry/GameRegistry.h"
#include "render/CameraFollow.h"
#include "render/VolumeControl.h"
#include "support/EngineFixture.h"

namespace resident {
namespace {

using host::SceneObject;
using host::Vec3;

// Compares axis by axis, so a failure shows which coordinate is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraFollowTest : public host::test::EngineFixture {
protected:
    void SetUp() override {
        target = SceneObject::Create("Hero");
        target->transform().setPosition({10, 3, -2});
        rig = SceneObject::Create("Rig");
        rig->transform().setPosition({0, 8, -6});
        // Inactive while Follow is set, so the component never wakes without its target.
        rig->SetActive(false);
        follow = rig->AddComponent<CameraFollow>();
        follow->Follow = target;
        rig->SetActive(true);
    }
    SceneObject* target = nullptr;
    SceneObject* rig = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, SnapsOnceToTheTargetOnTheGroundThenCoversAFractionPerFrame) {
    EXPECT_EQ(GameRegistry::Follow.get(), follow);
    ExpectNear(follow->_Origin, {0, 8, -6});
    Step();
    // The target's height is ignored: the rig keeps its own.
    ExpectNear(follow->_TargetPos, {10, 8, -8});
    ExpectNear(rig->transform().position(), {10, 8, -8});
    EXPECT_FALSE(follow->_NotInited);

    target->transform().setPosition({22, 3, -2});
    Step();  // 60 frames a second with Smoothing 5: a twelfth of the way
    ExpectNear(rig->transform().position(), {11, 8, -8});
    Step();
    // Only 11 units remain after the first step, so this one is 11/12 rather than a whole unit.
    ExpectNear(rig->transform().position(), {11 + 11.0f / 12, 8, -8});
}

TEST_F(CameraFollowTest, ForceSyncSnapsWithADepthOffsetAndForeceResetSnapsBack) {
    Step();
    follow->ForceSync(2);
    // Moved after ForceSync was called: the snap waits for the next frame and uses the target's
    // position at that time.
    target->transform().setPosition({20, 0, 0});
    Step();
    ExpectNear(rig->transform().position(), {20, 8, -6 + 2});

    // The argument is subtracted from the current position, {20, 8, -4}. The frame after it snaps
    // instead of easing, which would cover only a twelfth of the way.
    follow->ForeceReset({1, 1, 1});
    ExpectNear(rig->transform().position(), {19, 7, -5});  // moved back at once
    Step();
    ExpectNear(rig->transform().position(), {20, 8, -6 + 2});  // the offset of the last sync still holds
}

TEST_F(CameraFollowTest, ARequestedShakePlaysTheShakeClipEvenWithoutATarget) {
    auto clip = host::AnimationClip::Parse(R"({"name": "anim_cam_shake", "length": 0.5,
        "curves": [{"path": "Lens", "property": "localPosition.x", "keys": [[0, 0], [0.5, 1]]}]})",
                                           "shake");
    // The name must match the path in the clip, which is looked up below the rig.
    SceneObject::Create("Lens", &rig->transform());
    auto* animation = rig->AddComponent<host::Animation>();
    // Rules out the animation starting by itself, so IsPlaying can only be true because of the
    // shake.
    animation->playAutomatically = false;
    follow->Follow = nullptr;
    follow->DoShake = true;
    Step();
    // The request is used up even when no clip could be played, so it has to be set again below.
    EXPECT_FALSE(follow->DoShake);
    EXPECT_FALSE(follow->_Shaking);  // no such clip yet: nothing shook
    animation->AddClip(clip.get());
    follow->DoShake = true;
    Step();
    EXPECT_TRUE(follow->_Shaking);
    EXPECT_TRUE(animation->IsPlaying("anim_cam_shake"));
}

TEST(VolumeControlTest, RegistersItselfWithTheController) {
    // This test has no fixture, so it brings its own engine, which must outlive the use of the
    // object.
    host::Engine engine(std::make_unique<host::ManualClock>());
    auto* volume = SceneObject::Create("Volume")->AddComponent<VolumeControl>();
    EXPECT_EQ(GameRegistry::VolumeControl.get(), volume);
    EXPECT_EQ(volume->GrayAmount, 1);
}

}  // namespace
}  // namespace resident

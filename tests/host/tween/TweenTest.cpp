/*
 * Checks delayed calls and float tweens by stepping the engine frame by frame. Scheduling only
 * registers work; callbacks and setters run in a later Step, and finished, killed or unlinked
 * entries drop out. Steps of 0.125 are exact in binary, so their sums reach delays such as 0.25
 * without rounding error. The tests also cover the object that drives the updates, which is
 * created on demand and outlives scene loads.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "host/tween/Tween.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

class TweenTest : public test::EngineFixture {};

TEST_F(TweenTest, DelayedCallRunsOnALaterFrameOnceItsDelayPassed) {
    int zero = 0, later = 0;
    TweenHandle immediate = Tween::DelayedCall(0, [&] { ++zero; });
    Tween::DelayedCall(0.25f, [&] { ++later; });
    EXPECT_EQ(zero, 0) << "never inside the call";
    EXPECT_TRUE(immediate.isActive());
    Step(1, 0.125);
    EXPECT_EQ(zero, 1);
    EXPECT_FALSE(immediate.isActive());
    EXPECT_EQ(later, 0);
    // 0.125 + 0.125 is exactly 0.25, so the call is due on this step and not one later.
    Step(1, 0.125);
    EXPECT_EQ(later, 1);
    Step(3, 0.125);
    EXPECT_EQ(zero + later, 2) << "each runs once";
    EXPECT_EQ(Tween::activeCount(), 0u);
}

TEST_F(TweenTest, TimeScaleOnlyDelaysCallsThatAskForIt) {
    Time::setTimeScale(0);
    int unscaled = 0, scaled = 0;
    Tween::DelayedCall(0.25f, [&] { ++unscaled; });
    Tween::DelayedCall(
        0.25f, [&] { ++scaled; }, false);
    // Half a second of real time passes but no scaled time, so the scaled call still has its whole
    // 0.25 to wait when the scale returns to 1.
    Step(4, 0.125);
    EXPECT_EQ(unscaled, 1) << "delayed calls ignore the time scale by default";
    EXPECT_EQ(scaled, 0);
    Time::setTimeScale(1);
    Step(2, 0.125);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenTest, KilledOrUnlinkedCallsNeverRun) {
    auto* linked = SceneObject::Create("linked");
    auto* kept = SceneObject::Create("kept");
    std::vector<std::string> ran;
    TweenHandle killed = Tween::DelayedCall(0.1f, [&] { ran.push_back("killed"); });
    Tween::DelayedCall(linked, 0.1f, [&] { ran.push_back("linked"); });
    // Linked to an object that stays alive, this call shows that a link alone does not hold a call
    // back.
    Tween::DelayedCall(0.1f, [&] { ran.push_back("kept"); }).SetLink(kept);
    killed.Kill();
    EXPECT_FALSE(killed.isActive());
    // Destroyed before any step, so the linked call is dropped before its delay of 0.1 can pass on
    // the first one.
    Object::Destroy(linked);
    Step(2, 0.125);
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});

    Tween::DelayedCall(0.1f, [&] { ran.push_back("all"); });
    Tween::DelayedCall(0.1f, [&] { ran.push_back("all"); });
    Tween::KillAll();
    Step(2, 0.125);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(TweenTest, CallbacksMayScheduleAndKillDuringTheUpdate) {
    std::vector<std::string> ran;
    // Captured by reference and assigned only after the first callback is scheduled; it is set by
    // the time that callback runs in Step. Both calls are due in the same update, so the kill has
    // to take effect within the pass already under way.
    TweenHandle victim;
    Tween::DelayedCall(0, [&] {
        ran.push_back("first");
        victim.Kill();
        Tween::DelayedCall(0, [&] { ran.push_back("chained"); });
    });
    victim = Tween::DelayedCall(0, [&] { ran.push_back("victim"); });
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"first"}) << "a call created by a callback waits for a later frame";
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "chained"}));
}

TEST_F(TweenTest, FailingCallbackIsLoggedAndOthersStillRun) {
    int ran = 0;
    // Scheduled first, so an exception that escaped the update would keep the counting call from
    // running.
    Tween::DelayedCall(0, [] { throw std::runtime_error("callback failed"); });
    Tween::DelayedCall(0, [&] { ++ran; });
    Step();
    EXPECT_TRUE(log().Contains(LogLevel::Error, "callback failed"));
    EXPECT_EQ(ran, 1);
}

TEST_F(TweenTest, RuntimeLivesOnAPersistentRootCreatedOnFirstUse) {
    EXPECT_EQ(Tween::runtimeObject(), nullptr);
    Tween::Init(8);
    Tween::Init(4);
    EXPECT_EQ(Tween::capacity(), 8) << "a second init keeps the larger capacity";
    int ran = 0;
    Tween::DelayedCall(0.2f, [&] { ++ran; });
    SceneObject* runtime = Tween::runtimeObject();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->name(), "[TweenRuntime]");
    EXPECT_EQ(runtime->scene(), &engine().scenes().persistentScene());

    engine().scenes().RegisterBuiltIn("Next", nullptr);
    // The load is requested while the 0.2 delay is still pending, so the call can only run if the
    // runtime object is not unloaded with the old scene.
    engine().scenes().LoadScene("Next");
    Step(3, 0.125);
    EXPECT_EQ(ran, 1) << "survives the scene load";
    EXPECT_EQ(Tween::runtimeObject(), runtime);

    // After this the remembered runtime pointer is stale, and the next DelayedCall has to notice
    // that and build a new object.
    Object::Destroy(runtime);
    Step();
    Tween::DelayedCall(0, [&] { ++ran; });
    EXPECT_NE(Tween::runtimeObject(), nullptr) << "recreated when something destroyed it";
    Step(2);
    EXPECT_EQ(ran, 2);
}

TEST_F(TweenTest, FloatTweenEasesFromItsStartValueToTheEnd) {
    float linear = 10, eased = 0;
    bool completed = false;
    Tween::To([&] { return linear; }, [&](float v) { linear = v; }, 20, 0.5f).OnComplete([&] { completed = true; });
    Tween::To([&] { return eased; }, [&](float v) { eased = v; }, 1, 0.5f).SetEase(Ease::OutQuad);
    linear = 12;  // the start value is read on the first update
    Step(1, 0.125);
    // A quarter of the way from 12 to 20: 12 + 8 * 0.25 = 14. Had the start value been read at
    // creation, the result would be 10 + 10 * 0.25 = 12.5.
    EXPECT_FLOAT_EQ(linear, 14);
    Step(1, 0.125);
    EXPECT_FLOAT_EQ(linear, 16);
    // OutQuad at half time gives 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(eased, 0.75f);
    EXPECT_FALSE(completed);
    Step(2, 0.125);
    EXPECT_FLOAT_EQ(linear, 20);
    EXPECT_FLOAT_EQ(eased, 1);
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace resident::host

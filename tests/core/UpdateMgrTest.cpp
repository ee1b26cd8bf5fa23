/*
 * Exercises UpdateMgr, which calls registered actions for an owner object at a given interval in
 * seconds, with 0 meaning once a frame. The tests register actions, drive time by hand with
 * Step(count, seconds), and read call counts and activeCount(). Additions and removals take effect
 * at frame boundaries, so the number and place of the Step calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/UpdateMgr.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

struct Ticker {
    int calls = 0;
    void Tick() { ++calls; }
    void Other() {}
};

class UpdateMgrTest : public host::test::EngineFixture {
protected:
    // The single Step runs before anything is registered, so the tests count calls from a manager
    // that has already been through a frame.
    UpdateMgrTest() {
        mgr_ = host::SceneObject::Create("GameMgr")->AddComponent<UpdateMgr>();
        go_ = host::SceneObject::Create("owner");
        Step();
    }
    UpdateMgr* mgr_;
    host::SceneObject* go_;
};

TEST_F(UpdateMgrTest, AutoStartCallsAtOnceThenEveryInterval) {
    Ticker t;
    mgr_->AddUpdate(go_, 2, {&t, &Ticker::Tick}, true);
    EXPECT_EQ(t.calls, 1);
    Step(19, 0.1);
    EXPECT_EQ(t.calls, 1);
    // Nineteen steps reach 1.9 s, short of the interval of 2. Two more reach 2.1 s rather than
    // exactly 2.0, so rounding in the summed 0.1 steps cannot decide the result.
    Step(2, 0.1);
    EXPECT_EQ(t.calls, 2);

    Ticker late;
    mgr_->AddUpdate(go_, 2, {&late, &Ticker::Tick}, false);
    EXPECT_EQ(late.calls, 0);
    Step(21, 0.1);
    EXPECT_EQ(late.calls, 1);
}

TEST_F(UpdateMgrTest, ZeroIntervalRunsEveryFrameAndLateFramesAreNotMadeUp) {
    Ticker every, slow;
    mgr_->AddUpdate(go_, 0, {&every, &Ticker::Tick}, false);
    mgr_->AddUpdate(go_, 1, {&slow, &Ticker::Tick}, false);
    Step(5, 0.1);
    EXPECT_EQ(every.calls, 5);
    Step(1, 3.0);  // one long frame: due once, not three times
    EXPECT_EQ(slow.calls, 1);
    // The slow action ran at 0.5 + 3.0 = 3.5 s, so it is next due at 4.5 s and this step only
    // reaches 4.0 s.
    Step(1, 0.5);
    EXPECT_EQ(slow.calls, 1) << "next due counts from when it ran";
}

TEST_F(UpdateMgrTest, RemovalInTheSameFrameDoesNotSeeThePendingEntry) {
    Ticker t;
    mgr_->AddUpdate(go_, 0, {&t, &Ticker::Tick}, false);
    mgr_->RemoveUpdate(go_);
    Step();
    EXPECT_EQ(t.calls, 1);
    // This time the entry is active, so the removal finds it, but the count drops only during the
    // next frame.
    mgr_->RemoveUpdate(go_);
    EXPECT_EQ(mgr_->activeCount(), 1u) << "taken out at the next late update";
    Step(2);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(mgr_->activeCount(), 0u);
}

TEST_F(UpdateMgrTest, RemoveByActionMatchesTargetAndFunction) {
    Ticker a, b;
    mgr_->AddUpdate(go_, 0, {&a, &Ticker::Tick}, false);
    mgr_->AddUpdate(go_, 0, {&a, &Ticker::Tick}, false);  // twice: runs twice
    mgr_->AddUpdate(go_, 0, {&b, &Ticker::Tick}, false);
    mgr_->AddUpdate(go_, 0, {&a, &Ticker::Other}, false);
    Step();
    EXPECT_EQ(a.calls, 2);
    mgr_->RemoveUpdate(go_, {&a, &Ticker::Tick});
    Step();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(mgr_->activeCount(), 2u);

    int n = 0;
    UpdateAction lambda = [&n] { ++n; };
    mgr_->AddUpdate(go_, 0, lambda, false);
    mgr_->AddUpdate(
        go_, 0, [&n] { ++n; }, false);
    Step();
    mgr_->RemoveUpdate(go_, lambda);  // a copy of the same callable, not one with the same body
    // Both lambdas ran in the step before the removal, giving 2. Only the second one is left for
    // this step, giving 3.
    Step();
    EXPECT_EQ(n, 3);
}

TEST_F(UpdateMgrTest, CallbacksMayAddAndRemoveDuringTheWalk) {
    Ticker added;
    int outer = 0;
    mgr_->AddUpdate(
        go_, 0,
        [&] {
            if (outer++ == 0) {
                mgr_->AddUpdate(go_, 0, {&added, &Ticker::Tick}, false);
                // The removal hits the running entry but not the one added just above, which is
                // still pending and so survives.
                mgr_->RemoveUpdate(go_);
            }
        },
        false);
    Step();
    EXPECT_EQ(added.calls, 0) << "first considered next frame";
    Step();
    EXPECT_EQ(outer, 1) << "removed at the start of this late update";
    EXPECT_EQ(added.calls, 1);
}

TEST_F(UpdateMgrTest, InactiveOwnersKeepTheirScheduleAndDeadOnesAreDropped) {
    Ticker t;
    mgr_->AddUpdate(go_, 1, {&t, &Ticker::Tick}, false);
    Step(1, 0.1);
    go_->SetActive(false);
    Step(10, 0.1);  // due while inactive: not called, but rescheduled
    EXPECT_EQ(t.calls, 0);
    go_->SetActive(true);
    // The entry came due at about 1.0 s while its owner was inactive and moved on to about 2 s.
    // This step reaches 1.2 s, and the ten after it reach 2.2 s.
    Step(1, 0.1);
    EXPECT_EQ(t.calls, 0) << "runs at its next due time, not at once";
    Step(10, 0.1);
    EXPECT_EQ(t.calls, 1);

    auto* doomed = host::SceneObject::Create("doomed");
    Ticker d;
    mgr_->AddUpdate(doomed, 0, {&d, &Ticker::Tick}, false);
    host::Object::Destroy(doomed);
    Step();
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(mgr_->activeCount(), 1u);
}

TEST_F(UpdateMgrTest, AThrowingActionEndsThatFramesWalk) {
    Ticker after;
    bool thrown = false;
    mgr_->AddUpdate(
        go_, 0,
        [&] {
            if (!thrown) {
                // Set before the throw, so the action fails once and the second frame gets past it
                // to the later entry.
                thrown = true;
                throw std::runtime_error("update failed");
            }
        },
        false);
    mgr_->AddUpdate(go_, 0, {&after, &Ticker::Tick}, false);
    Step();
    EXPECT_EQ(after.calls, 0);
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "update failed"));
    Step();
    EXPECT_EQ(after.calls, 1);
}

}  // namespace

}  // namespace resident

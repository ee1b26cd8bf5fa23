/*
 * Tests how CoroutineMgr wraps routines: when their first step runs, how a bound object's
 * destruction stops them, and what the log and the bookkeeping hold. The fixture creates one
 * manager, and the tests drive time through Step, passing a frame count and sometimes a frame
 * length. Small routines record the frame or time of their steps into vectors owned by the test,
 * so a vector must outlive its routine's last step. Expected identifiers count from zero, which
 * relies on CoroutineMgr::ID being zero when a test begins.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoroutineMgr.h"
#include "host/routines/RoutineRunner.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "support/EngineFixture.h"

namespace resident {

namespace {

using host::LogLevel;

// Records the frame of each of its `steps` steps.
host::Routine Steps(std::vector<int>* frames, int steps) {
    for (int i = 0; i < steps; ++i) {
        frames->push_back(host::Time::frameCount());
        co_yield nullptr;
    }
}

// Records the time before and after the wait, so a second entry means that the wait has ended.
host::Routine WaitsOneSecond(std::vector<float>* times) {
    times->push_back(host::Time::time());
    co_yield host::WaitForSeconds{1.0f};
    times->push_back(host::Time::time());
}

class CoroutineMgrTest : public host::test::EngineFixture {
protected:
    CoroutineMgrTest() {
        Step();
        mgr_ = host::SceneObject::Create("GameMgr")->AddComponent<CoroutineMgr>();
    }
    CoroutineMgr* mgr_;
};

// Started in frame f, the direct routine records f and f + 1, because its first step runs inside
// StartRoutine. The wrapped one records f + 1 and f + 2.
TEST_F(CoroutineMgrTest, FirstStepComesOneFrameLaterThanADirectStart) {
    std::vector<int> wrapped, direct;
    int frame = host::Time::frameCount();
    mgr_->Run(nullptr, Steps(&wrapped, 2));
    host::StartRoutine(*mgr_, Steps(&direct, 2));
    EXPECT_TRUE(wrapped.empty()) << "nothing of the wrapped routine runs inside Run";
    Step(3);
    EXPECT_EQ(direct, (std::vector<int>{frame, frame + 1}));
    EXPECT_EQ(wrapped, (std::vector<int>{frame + 1, frame + 2}));
}

TEST_F(CoroutineMgrTest, WaitsOfTheWrappedRoutineAreHonoured) {
    std::vector<float> times;
    mgr_->Run(nullptr, WaitsOneSecond(&times));
    Step(1, 0.1);
    ASSERT_EQ(times.size(), 1u);
    // Nine frames of 0.1 s make 0.9 s since the first entry, still short of the one-second wait.
    Step(9, 0.1);
    EXPECT_EQ(times.size(), 1u);
    // Two more frames bring the total to 1.1 s, which leaves a spare frame in case rounding puts
    // ten frames just under one second.
    Step(2, 0.1);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 1.0f - 1e-4f);
}

TEST_F(CoroutineMgrTest, UnboundRoutineIgnoresDestructionAndLogsItsLife) {
    mgr_->Log = true;
    std::vector<int> frames;
    auto* bystander = host::SceneObject::Create("bystander");
    mgr_->Run(nullptr, Steps(&frames, 3));
    // The line must carry identifier 0 and the text for a routine without a bound object.
    EXPECT_TRUE(log().Contains(LogLevel::Info, "CoroutineMgr : 协程(0)启动，绑定物体(无绑定物体)"));
    EXPECT_EQ(mgr_->RunningCoroutine, (std::vector<int>{0}));
    host::Object::Destroy(bystander);
    Step(5);
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "CoroutineMgr : 协程0正常结束"));
    EXPECT_TRUE(mgr_->RunningCoroutine.empty());
}

TEST_F(CoroutineMgrTest, BoundRoutineStopsBeforeItsNextStepOnceItsObjectIsDestroyed) {
    mgr_->Log = true;
    std::vector<int> frames;
    auto* view = host::SceneObject::Create("LoginView");
    mgr_->Run(view, Steps(&frames, 10));
    Step();
    // One step has run and the routine is now suspended; destroying the object must prevent the
    // second step, so the count stays at one.
    ASSERT_EQ(frames.size(), 1u);
    host::Object::Destroy(view);
    Step(3);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "CoroutineMgr : 协程(0)绑定物体(LoginView)被删除，停止运行"));
    // A routine cut short gets the warning above but not the line for a normal end.
    EXPECT_FALSE(log().Contains("正常结束"));
    EXPECT_TRUE(mgr_->RunningCoroutine.empty());
}

// The first manager does not log, yet its routine still takes identifier 0, so the second
// manager's routine gets 1 and the shared counter ends at 2. Only the logging manager fills its
// dictionary.
TEST_F(CoroutineMgrTest, IdentifiersAreSharedAcrossManagersAndBookkeepingNeedsLog) {
    auto* other = host::SceneObject::Create("other")->AddComponent<CoroutineMgr>();
    std::vector<int> frames;
    mgr_->Run(nullptr, Steps(&frames, 1));
    other->Log = true;
    auto handle = other->Run(nullptr, Steps(&frames, 1));
    EXPECT_EQ(other->CoroutineDictionary.at(handle.get()), 1);
    EXPECT_TRUE(mgr_->RunningCoroutine.empty());
    EXPECT_TRUE(mgr_->CoroutineDictionary.empty());
    EXPECT_EQ(CoroutineMgr::ID, 2);
}

TEST_F(CoroutineMgrTest, StopEndsTheRoutineWithoutItsEndLine) {
    mgr_->Log = true;
    std::vector<int> frames;
    auto handle = mgr_->Run(nullptr, Steps(&frames, 10));
    Step();
    mgr_->Stop(handle);
    Step(3);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(mgr_->RunningCoroutine.empty());
    EXPECT_FALSE(log().Contains("正常结束"));
}

// Yields once so that the exception comes from a resumed step, not from the first one.
host::Routine Throws() {
    co_yield nullptr;
    throw std::runtime_error("step failed");
}

// Every way a logged routine can end leaves no trace in the bookkeeping, and
// the manager no longer keeps the ended routine's record alive.
TEST_F(CoroutineMgrTest, BookkeepingForgetsARoutineHoweverItEnds) {
    // One way for a routine to end: `routine` makes it, `bound` says whether it is tied to the
    // object, and `end` is applied after the first frame. `end` is empty where the routine
    // finishes or throws by itself.
    struct Case {
        const char* name;
        host::Routine (*routine)(std::vector<int>*);
        bool bound;
        void (*end)(CoroutineMgr&, host::SceneObject& bound, const host::RoutineHandle&);
    };
    const Case cases[] = {
        {"ends", [](std::vector<int>* f) { return Steps(f, 2); }, false, [](auto&, auto&, auto&) {}},
        {"bound object destroyed", [](std::vector<int>* f) { return Steps(f, 10); }, true,
         [](auto&, host::SceneObject& bound, auto&) { host::Object::Destroy(&bound); }},
        {"stopped", [](std::vector<int>* f) { return Steps(f, 10); }, false,
         [](CoroutineMgr& mgr, auto&, const host::RoutineHandle& h) { mgr.Stop(h); }},
        {"manager inactive", [](std::vector<int>* f) { return Steps(f, 10); }, false,
         [](CoroutineMgr& mgr, auto&, auto&) { mgr.sceneObject().SetActive(false); }},
        {"step throws", [](std::vector<int>*) { return Throws(); }, false, [](auto&, auto&, auto&) {}},
    };
    for (const Case& c : cases) {
        auto* mgr = host::SceneObject::Create(std::string("mgr ") + c.name)->AddComponent<CoroutineMgr>();
        mgr->Log = true;
        auto* bound = host::SceneObject::Create("bound");
        std::vector<int> frames;
        host::RoutineHandle handle = mgr->Run(c.bound ? bound : nullptr, c.routine(&frames));
        // A weak pointer watches the record without keeping it alive.
        std::weak_ptr<host::detail::RunningRoutine> record = handle.get();
        ASSERT_EQ(mgr->CoroutineDictionary.size(), 1u) << c.name;
        Step();
        c.end(*mgr, *bound, handle);
        // Four more frames are enough for the slowest case, the two-step routine, to resume after
        // its last yield and finish.
        Step(4);
        EXPECT_FALSE(handle.running()) << c.name;
        EXPECT_TRUE(mgr->RunningCoroutine.empty()) << c.name;
        EXPECT_TRUE(mgr->CoroutineDictionary.empty()) << c.name;
        // The test's own handle must be released first, as it would otherwise keep the record
        // alive and hide whether the manager still holds it.
        handle = {};
        EXPECT_TRUE(record.expired()) << c.name;
    }
}

TEST_F(CoroutineMgrTest, WaitPollsFromTheNextFrameAndActsOnce) {
    int polls = 0, actions = 0;
    bool ready = true;
    // The comma expression counts the call and then returns `ready`, so `polls` shows how often
    // the condition was evaluated.
    mgr_->Wait([&] { return ++polls, ready; }, [&] { ++actions; });
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(actions, 0) << "not inside Wait, even when already true";
    Step();
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(actions, 1);
    Step(3);
    EXPECT_EQ(actions, 1);

    // The first wait is over, so the counter can be reused. Three false polls and one true poll
    // make 4, and the second of the last two frames adds none. The null action must be accepted.
    polls = 0;
    ready = false;
    mgr_->Wait([&] { return ++polls, ready; }, nullptr);
    Step(3);
    EXPECT_EQ(polls, 3);
    ready = true;
    Step(2);
    EXPECT_EQ(polls, 4);
}

}  // namespace

}  // namespace resident

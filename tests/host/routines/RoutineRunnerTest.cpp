/*
 * Starts coroutine routines on components of a live engine, steps whole frames and checks in which
 * frame and in what order each step runs. On an active object, starting a routine runs its body to
 * the first yield at once; after that the engine resumes it between the component updates and late
 * updates, or after rendering for an end-of-frame wait. Routines and components report by
 * appending to one shared trace or by raising counters passed in by reference. Those counters have
 * to outlive the routines that write to them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/routines/RoutineRunner.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"
#include "support/alloc/AllocationCounter.h"

namespace resident::host {
namespace {

std::vector<std::string> trace;

// Marks its Update and LateUpdate in `trace`, and starts `onFirstUpdate` from
// inside its first Update when one is given.
class Host : public Component {
public:
    Routine onFirstUpdate;
    bool startOnUpdate = false;
    bool mark = true;

protected:
    void Update() override {
        if (mark) trace.push_back("Update");
        // The flag is cleared before the start so that later updates do not start the routine
        // again.
        if (std::exchange(startOnUpdate, false)) StartRoutine(*this, onFirstUpdate);
    }
    void LateUpdate() override {
        if (mark) trace.push_back("LateUpdate");
    }
};

// Takes count steps with count - 1 yields: Steps("s", 3) traces s1 and s2, each followed by a
// yield, then s3 and ends. The name is taken by value so that the coroutine frame still owns it
// when the caller's temporary is gone.
Routine Steps(std::string name, int count) {
    for (int i = 1; i < count; ++i) {
        trace.push_back(name + std::to_string(i));
        co_yield nullptr;
    }
    trace.push_back(name + std::to_string(count));
}

// Never ends by itself. Its first step runs inside StartRoutine, so a counter reads 1 before any
// frame has been stepped.
Routine Count(int& steps) {
    for (;;) {
        ++steps;
        co_yield nullptr;
    }
}

class RoutineRunnerTest : public test::EngineFixture {
protected:
    RoutineRunnerTest() {
        trace.clear();
        object = SceneObject::Create("host");
        host = object->AddComponent<Host>();
        // This frame takes the new component through its first update; the marks it leaves are
        // cleared so that tests begin with an empty trace.
        Step();
        trace.clear();
    }

    std::vector<std::string> StepAndTrace(double dt = 1.0 / 60) {
        trace.clear();
        Step(1, dt);
        return trace;
    }

    SceneObject* object = nullptr;
    Host* host = nullptr;
};

TEST_F(RoutineRunnerTest, FirstStepRunsInsideStartAndLaterStepsAfterComponentUpdates) {
    RoutineHandle handle = StartRoutine(*host, Steps("s", 3));
    EXPECT_EQ(trace, std::vector<std::string>{"s1"});
    EXPECT_TRUE(handle.running());
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "s2", "LateUpdate"}));
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "s3", "LateUpdate"}));
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "LateUpdate"}));
}

// The turn of the routines comes later in the very frame that starts this one, and it must be
// passed over there; otherwise s2 would follow s1 at once.
TEST_F(RoutineRunnerTest, StartedDuringAnUpdateTheNextStepWaitsForTheNextFrame) {
    host->onFirstUpdate = Steps("s", 2);
    host->startOnUpdate = true;
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "s1", "LateUpdate"}));
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "s2", "LateUpdate"}));
}

Routine EndOfFrames() {
    co_yield WaitForEndOfFrame{};
    trace.push_back("eof1");
    co_yield WaitForEndOfFrame{};
    trace.push_back("eof2");
}

TEST_F(RoutineRunnerTest, EndOfFrameStepsRunAfterRendering) {
    engine().AddFrameHook(FramePhase::Render, [] { trace.push_back("Render"); });
    StartRoutine(*host, EndOfFrames());
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "LateUpdate", "Render", "eof1"}));
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "LateUpdate", "Render", "eof2"}))
        << "yielded from the end-of-frame phase, it waits for the next frame's";
}

struct SecondsCase {
    const char* name;
    bool realtime;
    float timeScale;
    int expectedFrame;  // 0: not within the frames stepped
};

void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << c.name;
}

Routine WaitSeconds(bool realtime, bool& done) {
    if (realtime)
        co_yield WaitForSecondsRealtime{0.5};
    else
        co_yield WaitForSeconds{0.5};
    done = true;
}

class SecondsTest : public RoutineRunnerTest, public ::testing::WithParamInterface<SecondsCase> {};

// One frame is 0.125 s, which binary floats hold exactly, so no rounding shifts the result. A
// game-time wait of 0.5 s takes 4 frames at full speed and 8 at half speed, where each frame adds
// 0.0625 s; at scale 0 the game clock stands still and resumedAt stays 0. The realtime wait takes
// 4 frames whatever the scale.
TEST_P(SecondsTest, ResumesWhenItsClockReachesTheWait) {
    Time::setTimeScale(GetParam().timeScale);
    bool done = false;
    StartRoutine(*host, WaitSeconds(GetParam().realtime, done));
    int resumedAt = 0;
    for (int frame = 1; frame <= 12 && !resumedAt; ++frame) {
        Step(1, 0.125);
        if (done) resumedAt = frame;
    }
    EXPECT_EQ(resumedAt, GetParam().expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Clocks, SecondsTest,
                         ::testing::Values(SecondsCase{"Game", false, 1, 4},
                                           SecondsCase{"GameHalfSpeed", false, 0.5f, 8},
                                           SecondsCase{"GamePaused", false, 0, 0},
                                           SecondsCase{"RealtimeHalfSpeed", true, 0.5f, 4},
                                           SecondsCase{"RealtimePaused", true, 0, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

// Without a failure this takes three steps: parent1 with child1, child2 with parent2, then
// parent3. With one, the second child is started in the step that traced child2 and throws a step
// later, so parent2 is never reached.
Routine Parent(bool childFails) {
    trace.push_back("parent1");
    co_yield Steps("child", 2);
    if (childFails) {
        co_yield []() -> Routine {
            co_yield nullptr;
            throw std::runtime_error("child failed");
        }();
    }
    trace.push_back("parent2");
    co_yield nullptr;
    trace.push_back("parent3");
}

TEST_F(RoutineRunnerTest, NestedRoutineRunsInsideItsParent) {
    host->mark = false;
    RoutineHandle handle = StartRoutine(*host, Parent(false));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent1", "child1"})) << "the child's first step runs at once";
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"child2", "parent2"}))
        << "the parent continues in the step the child ended in";
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"parent3"}));
    EXPECT_FALSE(handle.running());
}

TEST_F(RoutineRunnerTest, FailingStepIsLoggedAndEndsOnlyItsRoutine) {
    host->mark = false;
    int other = 0;
    StartRoutine(*host, Count(other));
    RoutineHandle failing = StartRoutine(*host, Parent(true));
    // The first frame ends "child" and begins the failing child, the second throws, and the third
    // shows that nothing more follows. Count has 1 from its start plus 3 from these frames, hence
    // 4.
    Step(3);
    EXPECT_FALSE(failing.running());
    EXPECT_EQ(trace, (std::vector<std::string>{"parent1", "child1", "child2"})) << "the parent ends with the child";
    EXPECT_TRUE(log().Contains(LogLevel::Error, "child failed\n")) << "message, then the stack trace";
    EXPECT_EQ(log().Count(LogLevel::Error), 1);
    EXPECT_EQ(other, 4) << "the other routine keeps going";
}

Routine WaitFor(WaitInstruction instruction, std::string name) {
    co_yield std::move(instruction);
    trace.push_back(name);
}

TEST_F(RoutineRunnerTest, WaitsForConditionsOperationsAndOtherRoutines) {
    host->mark = false;
    bool flag = false;
    auto operation = std::make_shared<AsyncOperation>();
    RoutineHandle three = StartRoutine(*host, Steps("r", 3));
    StartRoutine(*host, WaitFor(WaitUntil{[&] { return flag; }}, "until"));
    StartRoutine(*host, WaitFor(WaitWhile{[&] { return !flag; }}, "while"));
    StartRoutine(*host, WaitFor(operation, "operation"));
    StartRoutine(*host, WaitFor(three, "routine"));
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"r2"}));
    flag = true;
    operation->Complete();
    // Routines are stepped in the order they were started. `three` comes first and ends, so the
    // routine waiting for it can go on in the same frame.
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"r3", "until", "while", "operation", "routine"}));
}

struct StopCase {
    const char* name;
    void (*act)(SceneObject& object, Component& component);
    bool stops;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopTest : public RoutineRunnerTest, public ::testing::WithParamInterface<StopCase> {};

// The count is 1 from the start and 2 after the first frame. A routine that survives gains one in
// the frame after act and two more at the end, which makes 5; a stopped one stays at 2. That holds
// for a deferred Destroy as well, so a marked owner's routine is not stepped in the frame that
// frees it.
TEST_P(StopTest, RoutineEndsWithItsComponentOrActiveObject) {
    auto* child = SceneObject::Create("child", &object->transform());
    Ref<SceneObject> childRef(child);
    auto* owner = child->AddComponent<Host>();
    owner->mark = host->mark = false;
    int steps = 0;
    RoutineHandle handle = StartRoutine(*owner, Count(steps));
    Step();
    GetParam().act(*child, *owner);
    Step();
    // Activating the objects again must not bring a stopped routine back. The reference is asked
    // first because `child` dangles once the object has been destroyed.
    if (childRef.alive()) {
        object->SetActive(true);
        child->SetActive(true);
    }
    Step(2);
    EXPECT_EQ(handle.running(), !GetParam().stops);
    EXPECT_EQ(steps, GetParam().stops ? 2 : 5);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, StopTest,
    ::testing::Values(StopCase{"DestroyObject", [](SceneObject& o, Component&) { Object::Destroy(&o); }, true},
                      StopCase{"DestroyComponent", [](SceneObject&, Component& c) { Object::Destroy(&c); }, true},
                      StopCase{"DeactivateObject", [](SceneObject& o, Component&) { o.SetActive(false); }, true},
                      StopCase{"DeactivateParent",
                               [](SceneObject& o, Component&) { o.parentObject()->SetActive(false); }, true},
                      StopCase{"DisableComponent", [](SceneObject&, Component& c) { c.setEnabled(false); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

// StopRoutine ignores a handle whose routine belongs to another component, and StopAllRoutines
// leaves the routines of `other` alone although both components sit on one object.
TEST_F(RoutineRunnerTest, StopOneOrAllRoutinesOfAComponent) {
    auto* other = object->AddComponent<Host>();
    int a = 0, b = 0, c = 0;
    RoutineHandle first = StartRoutine(*host, Count(a));
    RoutineHandle second = StartRoutine(*host, Count(b));
    RoutineHandle elsewhere = StartRoutine(*other, Count(c));
    StopRoutine(*other, first);
    EXPECT_TRUE(first.running()) << "only the owner stops its routines";
    StopRoutine(*host, first);
    EXPECT_FALSE(first.running());
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    StopAllRoutines(*host);
    Step();
    EXPECT_FALSE(second.running());
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(elsewhere.running());
    EXPECT_EQ(c, 3);
}

// `self` is a reference because the handle is assigned only after StartRoutine returns, when the
// first step has already run; a copy would hold the empty handle from before.
Routine StopsItself(Component& owner, const RoutineHandle& self, int& steps) {
    ++steps;
    co_yield nullptr;
    ++steps;
    StopRoutine(owner, self);
    co_yield nullptr;
    ++steps;
}

Routine StopsAll(Component& owner, int& steps) {
    ++steps;
    co_yield nullptr;
    StopAllRoutines(owner);
    ++steps;
    co_yield nullptr;
    ++steps;
}

Routine Spawns(Component& owner, int& spawned) {
    co_yield nullptr;
    StartRoutine(owner, Count(spawned));
    co_yield nullptr;
}

// The order of the starts matters: StopsAll takes its second step before the spawner and the
// sibling take theirs, so neither gets that far.
TEST_F(RoutineRunnerTest, StoppingAndStartingFromInsideSteps) {
    int self = 0, all = 0, sibling = 0, spawned = 0;
    RoutineHandle selfHandle;
    selfHandle = StartRoutine(*host, StopsItself(*host, selfHandle, self));
    RoutineHandle allHandle = StartRoutine(*host, StopsAll(*host, all));
    StartRoutine(*host, Spawns(*host, spawned));
    StartRoutine(*host, Count(sibling));
    Step();
    EXPECT_FALSE(selfHandle.running());
    EXPECT_FALSE(allHandle.running());
    EXPECT_EQ(self, 2) << "the step that stopped it ran to its yield, no further";
    EXPECT_EQ(all, 2);
    EXPECT_EQ(sibling, 1) << "stopped by StopAllRoutines before its second step";
    EXPECT_EQ(spawned, 0) << "the spawner was stopped before it spawned";

    RoutineHandle spawner = StartRoutine(*host, Spawns(*host, spawned));
    // The spawner's second step starts the counter, which then reads 1 and is not stepped again
    // until the next frame brings it to 2.
    Step();
    EXPECT_EQ(spawned, 1) << "a routine started inside a step runs its first step at once";
    Step();
    EXPECT_EQ(spawned, 2);
    EXPECT_FALSE(spawner.running());
}

TEST_F(RoutineRunnerTest, InactiveObjectStartsNothing) {
    object->SetActive(false);
    RoutineHandle handle = StartRoutine(*host, Steps("s", 2));
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log().Contains(LogLevel::Warning,
                               "Routine couldn't be started because the the scene object 'host' is inactive!"));
}

// Counts the live coroutine frames holding one.
struct FrameProbe {
    explicit FrameProbe(int& alive) : alive_(alive) { ++alive_; }
    // A copy would lower the counter twice for one raise.
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
    ~FrameProbe() { --alive_; }
    int& alive_;
};

Routine Probed(int& alive, int& steps) {
    FrameProbe probe(alive);
    for (;;) {
        ++steps;
        co_yield WaitForSeconds{100};
    }
}

Routine ProbedParent(int& alive, int& steps) {
    FrameProbe probe(alive);
    co_yield Probed(alive, steps);
}

TEST_F(RoutineRunnerTest, ShutdownDestroysRoutineFramesEvenWithHandlesLeft) {
    int alive = 0, steps = 0;
    RoutineHandle single = StartRoutine(*host, Probed(alive, steps));
    RoutineHandle nested = StartRoutine(*host, ProbedParent(alive, steps));
    // One probe for `single` and two for `nested`, whose parent and child each have a frame.
    EXPECT_EQ(alive, 3);
    ShutDown();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(single.running());
    EXPECT_FALSE(nested.running());
}

TEST_F(RoutineRunnerTest, NextFrameStepsAllocateNothingInSteadyState) {
    host->mark = false;
    std::vector<int> steps(100);
    // The routines hold references into this vector, so it must not grow from here on.
    for (int& s : steps) StartRoutine(*host, Count(s));
    // Allocations made in these first frames are not counted. Each counter ends at 1 from its
    // start, plus 3 here, plus 20 below, which is 24.
    Step(3);
    long before = host::test::HeapAllocations();
    Step(20);
    EXPECT_EQ(host::test::HeapAllocations() - before, 0);
    EXPECT_EQ(steps.front(), 24);
}

}  // namespace
}  // namespace resident::host

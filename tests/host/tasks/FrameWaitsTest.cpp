/*
 * Checks when each kind of frame wait resumes its coroutine, and what cancellation, failure and
 * shutdown do to one still waiting. Small coroutines await one thing and then leave a label in a
 * shared trace or change a counter, and the tests step frames and compare. Coroutines start
 * running when called, so a wait is parked, or already finished, by the time the call returns. The
 * later tests cover resuming from another thread, nested engines and heap allocations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"
#include "host/time/Clock.h"
#include "support/EngineFixture.h"
#include "support/alloc/AllocationCounter.h"

namespace resident::host {
namespace {

// Shared by the components, hooks and coroutines below, in the order they ran. The fixture clears
// it, because it would otherwise carry entries from one test to the next.
std::vector<std::string> trace;

// Marks the component Update and LateUpdate calls in `trace`.
class PhaseMarker : public Component {
protected:
    void Update() override { trace.push_back("Update"); }
    void LateUpdate() override { trace.push_back("LateUpdate"); }
};

// Awaits whatever it is given and adds the label once resumed. If the wait is canceled or throws,
// no label is added and the returned task carries the outcome.
Task<void> Mark(auto wait, std::string label) {
    co_await std::move(wait);
    trace.push_back(label);
}

class FrameWaitsTest : public test::EngineFixture {
protected:
    FrameWaitsTest() {
        trace.clear();
        // Creates the scheduler now, so its hooks run before those MarkPhaseHooks adds.
        Mark(NextFrame(), "warm-up");
        // Resumes the warm-up wait, whose label is then cleared so that tests begin with an empty
        // trace.
        Step();
        trace.clear();
    }

    // Called by the tests that need it, since these hooks add entries to the trace in every later
    // frame.
    void MarkPhaseHooks() {
        engine().AddFrameHook(FramePhase::Render, [] { trace.push_back("Render"); });
        engine().AddFrameHook(FramePhase::EndOfFrame, [] { trace.push_back("EndOfFrameHook"); });
    }

    std::vector<std::string> StepAndTrace(int frames = 1, double dt = 1.0 / 60) {
        // Drops earlier entries, so the result holds just what the stepped frames did.
        trace.clear();
        Step(frames, dt);
        return trace;
    }
};

TEST_F(FrameWaitsTest, NextFrameAndEndOfFrameResumeInTheirPhases) {
    MarkPhaseHooks();
    SceneObject::Create("marker")->AddComponent<PhaseMarker>();
    Step();
    Mark(NextFrame(), "next");
    Mark(EndOfFrame(), "end");
    // The waiter resumes after the components' Update but before LateUpdate, and the end-of-frame
    // waiter after Render. It comes ahead of the test's own hook because the scheduler's hook was
    // added first.
    EXPECT_EQ(StepAndTrace(),
              (std::vector<std::string>{"Update", "next", "LateUpdate", "Render", "end", "EndOfFrameHook"}));
    // Each wait resumes once, so the second frame shows the bare phases.
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"Update", "LateUpdate", "Render", "EndOfFrameHook"}));
}

// Awaits from inside a component's Update.
class AwaitInUpdate : public Component {
public:
    int frame = 0;

protected:
    void Update() override {
        // Only the first Update awaits, so whatever the second frame shows was parked in the
        // first.
        if (++frame != 1) return;
        Mark(NextFrame(), "next");
        Mark(Yield(), "yield");
        Mark(EndOfFrame(), "end");
    }
};

TEST_F(FrameWaitsTest, NextFrameNeverResumesInTheFrameItWasAwaited) {
    MarkPhaseHooks();
    SceneObject::Create("o")->AddComponent<AwaitInUpdate>();
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"yield", "Render", "end", "EndOfFrameHook"}))
        << "Yield and EndOfFrame take this frame's phases; NextFrame waits";
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"next", "Render", "EndOfFrameHook"}));
}

// One pass of the loop fits in one frame: NextFrame resumes in the Update phase, and the
// EndOfFrame awaited there still catches the same frame's end. Three passes therefore take three
// frames and count to 6.
Task<void> Chain(int& frames) {
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame();
        ++frames;
        co_await EndOfFrame();
        ++frames;
    }
}

TEST_F(FrameWaitsTest, WaitsAwaitedDuringTheirOwnPhaseTakeTheNextFrames) {
    int count = 0;
    Task<void> task = Chain(count);
    for (int frame = 1; frame <= 3; ++frame) {
        Step();
        EXPECT_EQ(count, frame * 2) << "one next-frame and one end-of-frame step per frame";
    }
    EXPECT_TRUE(task.isCompleted());
}

struct DelayCase {
    const char* name;
    TimeBase base;
    float timeScale;
    int expectedFrame;  // 0: not within the frames stepped
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class DelayTest : public FrameWaitsTest, public ::testing::WithParamInterface<DelayCase> {};

// Steps of 0.125 seconds reach the 0.5 second delay in frame 4. At half speed, game time advances
// 0.0625 a frame and needs 8, and when paused it never gets there. The unscaled and realtime cases
// ignore the time scale and stay at 4.
TEST_P(DelayTest, ResumesWhenItsTimeBaseReachesTheDelay) {
    Time::setTimeScale(GetParam().timeScale);
    Task<void> task = Mark(Delay(0.5, GetParam().base), "done");
    // Zero means the task did not finish within the 12 frames, which is what the paused game case
    // expects.
    int resumedAt = 0;
    for (int frame = 1; frame <= 12 && !resumedAt; ++frame) {
        Step(1, 0.125);
        if (task.isCompleted()) resumedAt = frame;
    }
    EXPECT_EQ(resumedAt, GetParam().expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(TimeBases, DelayTest,
                         ::testing::Values(DelayCase{"Game", TimeBase::Game, 1, 4},
                                           DelayCase{"GameHalfSpeed", TimeBase::Game, 0.5f, 8},
                                           DelayCase{"GamePaused", TimeBase::Game, 0, 0},
                                           DelayCase{"UnscaledHalfSpeed", TimeBase::Unscaled, 0.5f, 4},
                                           DelayCase{"UnscaledPaused", TimeBase::Unscaled, 0, 4},
                                           DelayCase{"RealtimeHalfSpeed", TimeBase::Realtime, 0.5f, 4},
                                           DelayCase{"RealtimePaused", TimeBase::Realtime, 0, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrameWaitsTest, ConditionsFrameCountsAndOperations) {
    bool flag = false;
    EXPECT_TRUE(Mark(WaitUntil([] { return true; }), "").isCompleted()) << "already true continues at once";
    // A delay of zero frames does not park, so the task is complete when the call returns.
    EXPECT_TRUE(Mark(DelayFrame(0), "").isCompleted());
    auto operation = std::make_shared<AsyncOperation>();
    Task<void> until = Mark(WaitUntil([&] { return flag; }), "until");
    Task<void> whilst = Mark(WaitWhile([&] { return !flag; }), "while");
    Task<void> frames = Mark(DelayFrame(3), "frames");
    Task<void> op = Mark(WaitForOperation(operation), "operation");

    // After two frames the three-frame delay is one short, and the other conditions have not been
    // met.
    EXPECT_TRUE(StepAndTrace(2).empty());
    // Set between frames so that all four waits become ready in the third. They then resume in the
    // order they were parked.
    flag = true;
    operation->Complete();
    EXPECT_EQ(StepAndTrace(), (std::vector<std::string>{"until", "while", "frames", "operation"}));
    EXPECT_TRUE(until.isCompleted() && whilst.isCompleted() && frames.isCompleted() && op.isCompleted());
}

// Awaits the shared pointer itself, without the WaitForOperation wrapper.
Task<void> AwaitOperation(std::shared_ptr<AsyncOperation> operation) {
    co_await operation;
}

TEST_F(FrameWaitsTest, AwaitingAnOperationDirectly) {
    auto done = std::make_shared<AsyncOperation>();
    done->Complete();
    EXPECT_TRUE(AwaitOperation(done).isCompleted());
    auto later = std::make_shared<AsyncOperation>();
    Task<void> task = AwaitOperation(later);
    later->Complete();
    EXPECT_FALSE(task.isCompleted()) << "resumes in the Update phase, not in the completion callback";
    Step();
    EXPECT_TRUE(task.isCompleted());
}

TEST_F(FrameWaitsTest, PredicateFailureFaultsTheAwaiter) {
    // The predicate is already called once at the await, so it must start harmless. Armed
    // afterwards, it throws when the scheduler checks it in the next frame, and the exception is
    // kept in the task until result() rethrows it.
    bool armed = false;
    Task<void> task = Mark(WaitUntil([&]() -> bool {
                               if (armed) throw std::runtime_error("predicate");
                               return false;
                           }),
                           "");
    armed = true;
    Step();
    EXPECT_EQ(task.status(), TaskStatus::Faulted);
    EXPECT_THROW(task.result(), std::runtime_error);
}

struct CancelCase {
    const char* name;
    // Starts one kind of wait with the given token, so the same tests can run over all the listed
    // kinds.
    Task<void> (*start)(CancellationToken);
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

Task<void> StartNextFrame(CancellationToken t) {
    co_await NextFrame(t);
}
Task<void> StartYield(CancellationToken t) {
    co_await Yield(t);
}
Task<void> StartEndOfFrame(CancellationToken t) {
    co_await EndOfFrame(t);
}
Task<void> StartDelay(CancellationToken t) {
    // Like the other long waits here, 100 lies far beyond the single frame a test steps, so
    // cancellation is what ends it.
    co_await Delay(100, t);
}
Task<void> StartDelayRealtime(CancellationToken t) {
    co_await Delay(100, TimeBase::Realtime, t);
}
Task<void> StartDelayFrame(CancellationToken t) {
    co_await DelayFrame(100, t);
}
Task<void> StartUntil(CancellationToken t) {
    co_await WaitUntil([] { return false; }, t);
}
Task<void> StartOperation(CancellationToken t) {
    // The operation is created here and nobody completes it, so the wait can end only through the
    // token.
    co_await WaitForOperation(std::make_shared<AsyncOperation>(), t);
}
// Not among the cases below: on the main thread this switch continues at once and would never be
// seen pending. A later test checks it with a token canceled in advance.
Task<void> StartMainThread(CancellationToken t) {
    co_await SwitchToMainThread(t);
}

class CancellationTest : public FrameWaitsTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancellationTest, AlreadyCancelledTokenThrowsAtTheAwait) {
    CancellationSource source;
    source.Cancel();
    // No frame is stepped: the await itself sees the token, and the task is canceled when the call
    // returns.
    EXPECT_EQ(GetParam().start(source.token()).status(), TaskStatus::Canceled);
}

TEST_P(CancellationTest, LaterCancellationThrowsWhenTheWaitIsNextChecked) {
    CancellationSource source;
    Task<void> task = GetParam().start(source.token());
    source.Cancel();
    EXPECT_EQ(task.status(), TaskStatus::Pending) << "the scheduler polls; cancelling resumes nothing inline";
    // One frame walks both the Update and the end-of-frame waits, so it is enough for every kind
    // listed below.
    Step();
    EXPECT_EQ(task.status(), TaskStatus::Canceled);
    EXPECT_THROW(task.result(), OperationCanceledError);
}

INSTANTIATE_TEST_SUITE_P(Waits, CancellationTest,
                         ::testing::Values(CancelCase{"NextFrame", &StartNextFrame}, CancelCase{"Yield", &StartYield},
                                           CancelCase{"EndOfFrame", &StartEndOfFrame}, CancelCase{"Delay", &StartDelay},
                                           CancelCase{"DelayRealtime", &StartDelayRealtime},
                                           CancelCase{"DelayFrame", &StartDelayFrame},
                                           CancelCase{"WaitUntil", &StartUntil},
                                           CancelCase{"Operation", &StartOperation}),
                         [](const auto& p) { return std::string(p.param.name); });

// Adds nothing to Component; it is there to supply a destroy token.
class Idle : public Component {};

TEST_F(FrameWaitsTest, DestroyingTheComponentCancelsItsDelay) {
    auto* object = SceneObject::Create("owner");
    auto* component = object->AddComponent<Idle>();
    Task<void> task = StartDelay(component->destroyCancellationToken());
    Step();
    Object::Destroy(object);
    // The delay is checked earlier in this frame than the teardown that fires the token, so the
    // cancellation is seen one frame later.
    Step();
    EXPECT_EQ(task.status(), TaskStatus::Pending) << "teardown at the end of the frame fires the token";
    Step();
    EXPECT_EQ(task.status(), TaskStatus::Canceled);
    EXPECT_THROW(task.result(), OperationCanceledError);
    EXPECT_FALSE(log().Contains("Unobserved"));
}

// Counts the live coroutine frames holding one.
struct FrameProbe {
    explicit FrameProbe(int& alive) : alive_(alive) { ++alive_; }
    // A copy would not raise the count but its destructor would lower it, so copying is ruled out.
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
    ~FrameProbe() { --alive_; }
    int& alive_;
};

// Waits first on the gate and then on a frame, so it can be held at either point. The resumed
// count rises only if the frame wait really returns.
Task<void> Probed(int& alive, int& resumed, TaskCompletionSource<void> gate) {
    FrameProbe probe(alive);
    co_await gate.task();
    co_await NextFrame();
    ++resumed;
}

// Waits on another task instead of on the scheduler, which shows whether shutdown also frees a
// coroutine further up the chain.
Task<void> AwaitsProbed(int& alive, int& resumed, Task<void> inner) {
    FrameProbe probe(alive);
    co_await inner;
    ++resumed;
}

Task<void> ProbedDelay(int& alive, int& resumed) {
    FrameProbe probe(alive);
    co_await Delay(5, TimeBase::Realtime);
    ++resumed;
}

TEST_F(FrameWaitsTest, ShutdownDestroysWaitingFramesWithoutResuming) {
    int alive = 0;
    int resumed = 0;
    TaskCompletionSource<void> gate;
    Task<void> chain = AwaitsProbed(alive, resumed, Probed(alive, resumed, gate));
    // Opens the gate so that the inner coroutine can go on to its frame wait before the shutdown.
    gate.TrySetResult();
    Task<void> end = AwaitsProbed(alive, resumed, Mark(EndOfFrame(), "never"));
    Task<void> delay = ProbedDelay(alive, resumed);
    // The chain holds two probes, outer and inner. The end and delay tasks hold one each, since
    // Mark has none.
    EXPECT_EQ(alive, 4);
    ShutDown();
    // All coroutine frames are gone, yet no line after a wait has run. The tasks still report
    // Canceled to whoever holds them.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(chain.status(), TaskStatus::Canceled);
    EXPECT_EQ(end.status(), TaskStatus::Canceled);
    EXPECT_EQ(delay.status(), TaskStatus::Canceled);
}

// Resumes the awaiting coroutine on a new thread.
struct ResumeOnWorker {
    // Belongs to the caller, who must join it before it is destroyed, as std::thread ends the
    // program otherwise.
    std::thread* worker;
    // Always suspends, so the coroutine goes on in await_suspend's new thread.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        *worker = std::thread([handle] { handle.resume(); });
    }
    void await_resume() const {}
};

// Notes the thread it runs on at three points: after a switch made on the main thread, after the
// hop to the worker, and after the switch back.
Task<void> HopThreads(std::thread& worker, std::vector<std::thread::id>& seen) {
    co_await SwitchToMainThread();
    seen.push_back(std::this_thread::get_id());
    co_await ResumeOnWorker{&worker};
    seen.push_back(std::this_thread::get_id());
    co_await SwitchToMainThread();
    seen.push_back(std::this_thread::get_id());
}

TEST_F(FrameWaitsTest, SwitchToMainThreadPostsFromOtherThreadsToTheNextUpdate) {
    std::thread worker;
    std::vector<std::thread::id> seen;
    Task<void> task = HopThreads(worker, seen);
    // Once joined, the worker has added its id and asked to switch back, so the test can read the
    // list without a race.
    worker.join();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::this_thread::get_id()) << "on the main thread it continues at once";
    EXPECT_NE(seen[1], std::this_thread::get_id());
    EXPECT_FALSE(task.isCompleted());
    // The switch asked for on the worker is carried out here, on the thread that steps the engine.
    Step();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::this_thread::get_id());
    EXPECT_TRUE(task.isCompleted());

    CancellationSource canceled;
    canceled.Cancel();
    EXPECT_EQ(StartMainThread(canceled.token()).status(), TaskStatus::Canceled);
}

// Raises the counter once per resumed frame. The counter is held by reference and must outlive the
// task.
Task<void> CountFrames(int& frames, int count) {
    for (int i = 0; i < count; ++i) {
        co_await NextFrame();
        ++frames;
    }
}

TEST_F(FrameWaitsTest, WaitsParkOnTheRunningEnginesSchedulerAcrossNestedEngines) {
    int outer = 0;
    int inner = 0;
    Task<void> before = CountFrames(outer, 1);
    {
        Engine nested(std::make_unique<ManualClock>());
        // Asks for two frames but gets one, so it is still waiting when the nested engine is
        // destroyed.
        Task<void> nestedTask = CountFrames(inner, 2);
        nested.RunFrame();
        EXPECT_EQ(inner, 1) << "the nested engine resumes its own waits";
        EXPECT_EQ(outer, 0);
    }
    EXPECT_EQ(inner, 1) << "the nested engine's frames went with it, unresumed";
    // Awaited after the nested engine has gone, so it must park on the outer one again. With the
    // earlier task it brings the count to 1 + 1 = 2 in one step.
    Task<void> after = CountFrames(outer, 1);
    Step();
    EXPECT_EQ(outer, 2) << "waits parked before and after the nested engine both resume on this one";
    EXPECT_TRUE(before.isCompleted());
    EXPECT_TRUE(after.isCompleted());
}

// Reads the flag again after each frame, so setting it ends the task at the next resume.
Task<void> Spin(const bool& stop) {
    while (!stop) co_await NextFrame();
}

TEST_F(FrameWaitsTest, NextFrameResumesAllocateNothingInSteadyState) {
    bool stop = false;
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 200; ++i) tasks.push_back(Spin(stop));
    // These frames let the scheduler's storage grow to its working size before counting starts.
    // The 20 frames that follow resume 200 tasks each, 4000 resumes in all, without one heap
    // allocation.
    Step(3);
    long before = host::test::HeapAllocations();
    Step(20);
    EXPECT_EQ(host::test::HeapAllocations() - before, 0);
    stop = true;
    Step();
    for (auto& task : tasks) EXPECT_TRUE(task.isCompleted());
}

}  // namespace
}  // namespace resident::host

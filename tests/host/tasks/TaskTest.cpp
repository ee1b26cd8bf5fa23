/*
 * Drives coroutine tasks by hand: a test completes a source itself, so the suspended coroutine
 * carries on at a known statement of the test. Small helper coroutines forward, add, throw or
 * cancel after awaiting the task they are given, and the tests read the outcome from the task they
 * return. The order of steps shows in a shared trace, and reported failures show in the fixture's
 * log capture. Later tests cover dropped coroutines and the combining of several tasks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/log/LogCapture.h"
#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"
#include "host/tasks/WhenAll.h"

namespace resident {

// Task mechanics that need no frame loop: completion sources suspend and
// resume the coroutines here.
namespace host {
namespace {

// Written by the coroutines and read by the tests; the fixture empties it before each test body.
std::vector<std::string> trace;

// Counts how many coroutine frames holding one are alive.
struct FrameProbe {
    explicit FrameProbe(int& alive) : alive_(&alive) { ++*alive_; }
    // An implicit copy would lower the count on destruction without ever having raised it.
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
    ~FrameProbe() { --*alive_; }
    int* alive_;
};

// Taking inner by value puts it in the coroutine frame, so the task stays referenced while the
// await is suspended.
template <class T>
Task<T> Forward(Task<T> inner) {
    co_return co_await inner;
}

// Awaits a temporary task, the most common form in real code.
template <class T>
Task<T> ForwardTemporary(Task<T> inner) {
    // The task returned by Forward lives until the whole co_await expression ends, so it outlasts
    // the suspension.
    co_return co_await Forward(std::move(inner));
}

// Leaves a trace entry on each side of the await, which tells a started body from a resumed one. A
// source completed with 41 gives "before", "after 41" and the result 42.
Task<int> AddOne(Task<int> inner) {
    trace.push_back("before");
    int value = co_await inner;
    trace.push_back("after " + std::to_string(value));
    co_return value + 1;
}

// Fails only once gate has finished, so the test picks the moment; with a completed gate the throw
// happens during the call. The text is held by value because the frame can outlive the caller's
// argument.
Task<void> Throwing(Task<void> gate, std::string what) {
    co_await gate;
    throw std::runtime_error(what);
}

// Differs from Throwing in the exception type alone, which makes the task end as canceled instead
// of faulted.
Task<void> Canceling(Task<void> gate) {
    co_await gate;
    throw OperationCanceledError();
}

// Awaits nothing; the co_return is what makes this function a coroutine.
Task<void> Immediate() {
    trace.push_back("ran");
    co_return;
}

// GoogleTest builds a new fixture object for each test, so the exact error counts below don't
// depend on which test ran before.
class TaskTest : public ::testing::Test {
protected:
    TaskTest() {
        trace.clear();
        Log::SetConsoleEnabled(false);
    }
    LogCapture log;
};

TEST_F(TaskTest, StartsEagerlyAndResumesInsideTheCompletingCall) {
    Task<void> done = Immediate();
    EXPECT_EQ(trace, std::vector<std::string>{"ran"});
    EXPECT_EQ(done.status(), TaskStatus::Succeeded);

    TaskCompletionSource<int> source;
    Task<int> task = AddOne(source.task());
    EXPECT_EQ(trace.back(), "before") << "runs up to the first suspension inside the call";
    EXPECT_EQ(task.status(), TaskStatus::Pending);
    // Reading a pending result throws at once instead of blocking; on a single thread a wait could
    // never end.
    EXPECT_THROW(task.result(), InvalidOperationError);

    EXPECT_TRUE(source.TrySetResult(41));
    EXPECT_EQ(trace.back(), "after 41") << "the awaiter continues inside TrySetResult";
    EXPECT_EQ(task.result(), 42);
    // The first completion wins: later attempts return false and the stored 41 stays readable.
    EXPECT_FALSE(source.TrySetResult(7));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_EQ(source.task().result(), 41);
}

TEST_F(TaskTest, AwaitingAFinishedTaskContinuesSynchronously) {
    // The awaited task is already finished, so AddOne never suspends and both trace entries exist
    // when the call returns.
    Task<int> task = AddOne(Task<int>::FromResult(1));
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after 1"}));
    EXPECT_EQ(task.result(), 2);
}

// Pairs one way of finishing a source with the status it must lead to. The callback is a plain
// function pointer, so the lambdas given for it can't capture.
struct OutcomeCase {
    const char* name;
    void (*complete)(const TaskCompletionSource<int>&);
    TaskStatus status;
};

// GoogleTest finds this overload through argument-dependent lookup and uses it to show a case by
// name.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskOutcomeTest : public TaskTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TaskOutcomeTest, OutcomePropagatesThroughAwaitChains) {
    TaskCompletionSource<int> source;
    // Two coroutines stand between the source and outer, so the outcome has to pass through both
    // frames.
    Task<int> outer = ForwardTemporary(source.task());
    GetParam().complete(source);
    EXPECT_EQ(outer.status(), GetParam().status);
    EXPECT_EQ(source.task().status(), GetParam().status);
    switch (GetParam().status) {
        case TaskStatus::Succeeded:
            EXPECT_EQ(outer.result(), 5);
            break;
        case TaskStatus::Faulted:
            EXPECT_THROW(outer.result(), std::logic_error);
            break;
        case TaskStatus::Canceled:
            EXPECT_THROW(outer.result(), OperationCanceledError);
            break;
        case TaskStatus::Pending:
            FAIL();
    }
}

// The last argument builds the test name suffixes, so the case names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TaskOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Result", [](const TaskCompletionSource<int>& s) { s.TrySetResult(5); }, TaskStatus::Succeeded},
        OutcomeCase{"Exception",
                    [](const TaskCompletionSource<int>& s) {
                        s.TrySetException(std::make_exception_ptr(std::logic_error("bad")));
                    },
                    TaskStatus::Faulted},
        OutcomeCase{"Canceled", [](const TaskCompletionSource<int>& s) { s.TrySetCanceled(); }, TaskStatus::Canceled},
        OutcomeCase{"CancellationThrownByTheBody",
                    [](const TaskCompletionSource<int>& s) {
                        // Goes in through the exception route, yet ends as Canceled: the type of
                        // the exception decides the status, not the method that set it.
                        s.TrySetException(std::make_exception_ptr(OperationCanceledError("stopped")));
                    },
                    TaskStatus::Canceled}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TaskTest, SecondConcurrentAwaiterFails) {
    TaskCompletionSource<int> source;
    Task<int> first = Forward(source.task());
    // A pending task takes one awaiter. The call itself doesn't throw; the error is raised at the
    // co_await inside the coroutine and ends up in the returned task.
    Task<int> second = Forward(source.task());
    EXPECT_EQ(second.status(), TaskStatus::Faulted);
    EXPECT_THROW(second.result(), InvalidOperationError);
    source.TrySetResult(3);
    EXPECT_EQ(first.result(), 3) << "the first awaiter is unaffected";
    EXPECT_EQ(Forward(source.task()).result(), 3) << "a finished task can be awaited again";
}

TEST_F(TaskTest, MoveOnlyResultsAreMovedToTheAwaiter) {
    TaskCompletionSource<std::unique_ptr<int>> source;
    // A unique_ptr can't be copied, so the value has to be moved through the await and the
    // co_return.
    Task<std::unique_ptr<int>> task = Forward(source.task());
    source.TrySetResult(std::make_unique<int>(9));
    ASSERT_TRUE(task.result());
    // Reading result() leaves the pointer in the task, so this second read still finds 9.
    EXPECT_EQ(*task.result(), 9);
}

TEST_F(TaskTest, UnobservedFailureIsLoggedOnceWhenTheLastReferenceGoes) {
    TaskCompletionSource<void> gate;
    {
        Task<void> task = Throwing(gate.task(), "boom");
        Task<void> copy = task;
        gate.TrySetResult();
        EXPECT_FALSE(log.Contains("boom")) << "still referenced, it may yet be observed";
        // Drops one of two references; copy holds the other until the block ends, and that is when
        // the report is written.
        task = {};
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unobserved task exception: boom"));

    // Dropped right away: reported when the failure happens, as the body finishes.
    TaskCompletionSource<void> gate2;
    // The returned task is discarded while the body is still suspended on gate2. No reference is
    // left when it fails, so the report comes within TrySetResult.
    Throwing(gate2.task(), "late");
    EXPECT_FALSE(log.Contains("late"));
    gate2.TrySetResult();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unobserved task exception: late"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// Goes through the ways a failure needs no report: its exception is awaited, read through result()
// or exception(), or it is a cancellation. The block ends before the count is checked so that the
// last references are gone by then.
TEST_F(TaskTest, ObservedOrCanceledFailuresAreNotReported) {
    {
        auto awaited = Forward(Throwing(Task<void>::Completed(), "awaited"));
        EXPECT_THROW(awaited.result(), std::runtime_error);
        auto read = Throwing(Task<void>::Completed(), "read");
        EXPECT_TRUE(read.exception());
        Canceling(Task<void>::Completed());
        TaskCompletionSource<int> source;
        source.TrySetCanceled();
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TaskTest, ForgetLogsFailuresWhenTheyHappen) {
    TaskCompletionSource<void> gate;
    Task<void> task = Throwing(gate.task(), "forgotten");
    // Moves the report from the loss of the last reference to the moment of failure, which is why
    // the log has the text while task still exists.
    task.Forget();
    gate.TrySetResult();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "forgotten")) << "logged while a reference still exists";
    task = {};
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "not reported again as unobserved";
    EXPECT_FALSE(log.Contains("Unobserved"));

    // The task has failed before Forget is called, so the report is due right there.
    Throwing(Task<void>::Completed(), "already failed").Forget();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "already failed"));

    TaskCompletionSource<void> gate2;
    Canceling(gate2.task()).Forget();
    gate2.TrySetResult();
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "cancellation is not a failure";

    std::string handled;
    // A handler takes the place of the log entry, so the error count stays at 2. It runs before
    // Forget returns here, as the task has already failed.
    Throwing(Task<void>::Completed(), "to handler").Forget([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            handled = ex.what();
        }
    });
    EXPECT_EQ(handled, "to handler");
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// The probe lives in the coroutine frame: alive is 1 while the body is suspended and drops when
// the frame is destroyed, resumed or not. Both references must outlive the frame.
Task<void> HoldProbe(Task<void> gate, int& alive, bool& resumed) {
    FrameProbe probe(alive);
    co_await gate;
    resumed = true;
}

TEST_F(TaskTest, DroppedSourceCancelsAndDestroysItsAwaiterWithoutResuming) {
    int alive = 0;
    bool resumed = false;
    Task<void> outer;
    {
        TaskCompletionSource<void> source;
        // The source goes away uncompleted at the end of the block, while outer is declared
        // outside so its status can be read afterwards.
        outer = Forward(HoldProbe(source.task(), alive, resumed));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(outer.status(), TaskStatus::Canceled) << "the whole chain ends canceled";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TaskTest, WhenAllCollectsInOrderAfterEveryTaskFinished) {
    TaskCompletionSource<int> a, b;
    Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{a.task(), b.task(), Task<int>::FromResult(3)});
    // Completed in reverse order on purpose: results follow the input positions, not the order of
    // finishing.
    b.TrySetResult(2);
    EXPECT_FALSE(all.isCompleted());
    a.TrySetResult(1);
    EXPECT_EQ(all.result(), (std::vector<int>{1, 2, 3}));

    // With no inputs there is nothing to wait for, so the combined task is finished on return.
    EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).result().empty());
    EXPECT_EQ(WhenAll(std::vector<Task<void>>{}).status(), TaskStatus::Succeeded);
}

TEST_F(TaskTest, WhenAllFailsWithTheFirstFaultAfterAllFinished) {
    TaskCompletionSource<void> canceled, faulted, slow;
    Task<void> all = WhenAll(std::vector<Task<void>>{canceled.task(), faulted.task(), slow.task()});
    // The cancellation comes first and the fault second, so a rule that kept the earliest
    // non-success would give Canceled.
    canceled.TrySetCanceled();
    faulted.TrySetException(std::make_exception_ptr(std::runtime_error("fault")));
    EXPECT_FALSE(all.isCompleted()) << "waits for the slow one";
    slow.TrySetResult();
    EXPECT_EQ(all.status(), TaskStatus::Faulted) << "a fault outranks an earlier cancellation";
    EXPECT_THROW(all.result(), std::runtime_error);
    all = {};
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the inputs' failures count as observed";
}

TEST_F(TaskTest, WhenAnyReportsTheFirstToFinish) {
    TaskCompletionSource<int> a, b;
    Task<std::size_t> any = WhenAny(std::vector<Task<int>>{a.task(), b.task()});
    EXPECT_FALSE(any.isCompleted());
    // A failure counts as finishing too: the result is the input's index, here 1 for b, and a
    // finishing later doesn't change it.
    b.TrySetException(std::make_exception_ptr(std::runtime_error("b failed")));
    EXPECT_EQ(any.result(), 1u);
    a.TrySetResult(1);
    EXPECT_EQ(any.result(), 1u);
    // The call itself throws, since no task in an empty list could ever finish first.
    EXPECT_THROW(WhenAny(std::vector<Task<int>>{}), ArgumentError);
}

}  // namespace
}  // namespace host

}  // namespace resident

// Cost of resuming 10,000 Tasks parked on NextFrame, through the engine's
// frame loop, against an inline list of coroutine handles resumed in order.
// Both resume kCoroutines coroutines per iteration, so the ratio of iteration
// times is the ratio per resume.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

#include <coroutine>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/Task.h"
#include "host/time/Clock.h"

namespace resident {

namespace {

// Compares two ways of waking parked coroutines: Engine::RunFrame driving tasks built by
// WaitFrames, and a walk over a flat vector of handles taken from BareCoroutine objects running
// Loop. Each coroutine alternates between suspending and bumping a counter that its benchmark
// owns. Creation happens before the timed loops, so only waking is measured.
constexpr int kCoroutines = 10000;

// Both parameters are references kept in the coroutine frame, so the caller's variables must
// outlive the task. stop is read only between waits: a parked task needs one more resume to notice
// it.
host::Task<void> WaitFrames(const bool& stop, long& resumes) {
    while (!stop) {
        co_await host::NextFrame();
        ++resumes;
    }
}

// The least a resumable coroutine can be: suspends at every step, owned by hand.
class BareCoroutine {
public:
    struct promise_type {
        BareCoroutine get_return_object() { return BareCoroutine(Handle::from_promise(*this)); }
        // The body doesn't run at creation, so the first resume only reaches the co_await in Loop
        // and counts nothing: after 3 iterations of the bare benchmark resumes is 20,000, not
        // 30,000.
        std::suspend_always initial_suspend() const noexcept { return {}; }
        // Staying suspended at the end keeps the frame alive for the destructor; a frame that
        // freed itself would be destroyed twice.
        std::suspend_always final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit BareCoroutine(Handle handle) : handle_(handle) {}
    // Emptying the source leaves one owner per frame, so destroy runs once.
    BareCoroutine(BareCoroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    BareCoroutine(const BareCoroutine&) = delete;
    BareCoroutine& operator=(const BareCoroutine&) = delete;
    BareCoroutine& operator=(BareCoroutine&&) = delete;
    ~BareCoroutine() {
        if (handle_) handle_.destroy();
    }
    std::coroutine_handle<> handle() const { return handle_; }

private:
    Handle handle_;
};

BareCoroutine Loop(long& resumes) {
    for (;;) {
        co_await std::suspend_always{};
        ++resumes;
    }
}

void TaskResumeViaFrameLoop(benchmark::State& state) {
    auto clock = std::make_unique<host::ManualClock>();
    host::ManualClock& manual = *clock;
    host::Engine engine(std::move(clock));
    bool stop = false;
    long resumes = 0;
    std::vector<host::Task<void>> tasks;
    tasks.reserve(kCoroutines);
    for (int i = 0; i < kCoroutines; ++i) tasks.push_back(WaitFrames(stop, resumes));
    for (auto _ : state) {
        manual.Advance(1.0 / 60);
        engine.RunFrame();
    }
    benchmark::DoNotOptimize(resumes);
    state.SetItemsProcessed(state.iterations() * kCoroutines);
    stop = true;
    // One untimed frame lets the parked tasks see stop and finish while the engine still exists.
    engine.RunFrame();
}

void BareResumeInPlainLoop(benchmark::State& state) {
    long resumes = 0;
    std::vector<BareCoroutine> coroutines;
    std::vector<std::coroutine_handle<>> handles;
    coroutines.reserve(kCoroutines);
    for (int i = 0; i < kCoroutines; ++i) {
        coroutines.push_back(Loop(resumes));
        // A copied handle stays valid when its owner moves, because the frame itself stays put,
        // but it dangles once the owner is destroyed.
        handles.push_back(coroutines.back().handle());
    }
    for (auto _ : state) {
        for (std::coroutine_handle<> handle : handles) handle.resume();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(resumes);
    state.SetItemsProcessed(state.iterations() * kCoroutines);
}

BENCHMARK(TaskResumeViaFrameLoop);
BENCHMARK(BareResumeInPlainLoop);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    host::Log::SetConsoleEnabled(false);
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "task resume 10k", "TaskResumeViaFrameLoop", "BareResumeInPlainLoop");
    });
}

#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "host/tasks/AsyncOperation.h"
#include "host/tasks/Cancellation.h"
#include "host/tasks/TaskScheduler.h"
#include "host/tasks/WaitUntil.h"
#include "host/time/Time.h"

namespace resident {

// Frame-timed waits for Task coroutines. Each takes an optional cancellation
// token: a token that has already fired throws OperationCanceledError at the
// await itself; one that fires later throws when the scheduler next looks at
// the wait (the Update phase, or the EndOfFrame phase for end-of-frame waits).
namespace host {

namespace detail {

class NextFrameAwaiter final : public FrameCountWait {
public:
    explicit NextFrameAwaiter(CancellationToken token) : FrameCountWait(std::move(token)) {}
    void await_suspend(std::coroutine_handle<> handle) {
        auto& scheduler = TaskScheduler::Current();
        scheduler.ParkUntilUpdate(*this, handle, scheduler.currentFrame() + 1);
    }
};

// NextFrame() without a token: the wait a per-frame loop parks on every
// frame. It holds nothing, so it adds nothing to the coroutine frame, and its
// park is inlined into the coroutine.
class UncancellableNextFrameAwaiter {
public:
    bool await_ready() const noexcept { return false; }
    [[gnu::always_inline]] void await_suspend(std::coroutine_handle<> handle) {
        TaskScheduler::ParkUntilNextUpdate(handle);
    }
    void await_resume() const noexcept {}
};

class YieldAwaiter final : public FrameCountWait {
public:
    explicit YieldAwaiter(CancellationToken token) : FrameCountWait(std::move(token)) {}
    void await_suspend(std::coroutine_handle<> handle);
};

class EndOfFrameAwaiter final : public FrameCountWait {
public:
    explicit EndOfFrameAwaiter(CancellationToken token) : FrameCountWait(std::move(token)) {}
    void await_suspend(std::coroutine_handle<> handle);
};

class DelayAwaiter final : public FrameWait {
public:
    DelayAwaiter(double seconds, TimeBase base, CancellationToken token);
    bool await_ready() const { return tokenCancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { ThrowIfFailed(); }

private:
    bool Ready() override;
    double seconds_;
    double due_ = 0;
    TimeBase base_;
};

class DelayFrameAwaiter final : public FrameCountWait {
public:
    DelayFrameAwaiter(int frames, CancellationToken token) : FrameCountWait(std::move(token)), frames_(frames) {}
    bool await_ready() const { return FrameCountWait::await_ready() || frames_ <= 0; }
    void await_suspend(std::coroutine_handle<> handle);

private:
    int frames_;
};

class OperationAwaiter final : public FrameWait {
public:
    OperationAwaiter(std::shared_ptr<AsyncOperation> operation, CancellationToken token)
        : FrameWait(std::move(token)), operation_(std::move(operation)) {}
    bool await_ready() const { return tokenCancelled() || !operation_ || operation_->isDone(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { ThrowIfFailed(); }

private:
    bool Ready() override { return operation_->isDone(); }
    std::shared_ptr<AsyncOperation> operation_;
};

class MainThreadAwaiter {
public:
    explicit MainThreadAwaiter(CancellationToken token) : token_(std::move(token)) {}
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { token_.ThrowIfCancellationRequested(); }

private:
    CancellationToken token_;
    TaskScheduler* scheduler_ = nullptr;
};

}  // namespace detail

// Resumes in the next frame's Update phase, never in the current frame.
inline detail::UncancellableNextFrameAwaiter NextFrame() {
    return {};
}
inline detail::NextFrameAwaiter NextFrame(CancellationToken token) {
    return detail::NextFrameAwaiter(std::move(token));
}

// Resumes in the next Update phase to run: this frame's if it has not run yet
// (awaited from a component update, say), otherwise the next frame's.
inline detail::YieldAwaiter Yield(CancellationToken token = {}) {
    return detail::YieldAwaiter(std::move(token));
}

// Resumes in the EndOfFrame phase, after late updates and rendering; this
// frame's if it has not run yet.
inline detail::EndOfFrameAwaiter EndOfFrame(CancellationToken token = {}) {
    return detail::EndOfFrameAwaiter(std::move(token));
}

// Resumes in the first Update phase at which `seconds` have passed on the
// given time base since the await; a non-positive delay acts like Yield().
inline detail::DelayAwaiter Delay(double seconds, TimeBase base = TimeBase::Game, CancellationToken token = {}) {
    return detail::DelayAwaiter(seconds, base, std::move(token));
}
inline detail::DelayAwaiter Delay(double seconds, CancellationToken token) {
    return detail::DelayAwaiter(seconds, TimeBase::Game, std::move(token));
}

// Resumes in the Update phase of the frame `frames` after the current one;
// zero or fewer continues at once.
inline detail::DelayFrameAwaiter DelayFrame(int frames, CancellationToken token = {}) {
    return detail::DelayFrameAwaiter(frames, std::move(token));
}

// Resumes in the first Update phase at which the operation is done; at once
// if it already is (or is null).
inline detail::OperationAwaiter WaitForOperation(std::shared_ptr<AsyncOperation> operation,
                                                 CancellationToken token = {}) {
    return detail::OperationAwaiter(std::move(operation), std::move(token));
}
// `co_await operation` for a named operation. Temporaries must go through
// WaitForOperation: GCC 12 miscompiles awaiting a temporary through operator co_await.
inline detail::OperationAwaiter operator co_await(const std::shared_ptr<AsyncOperation>& operation) {
    return detail::OperationAwaiter(operation, {});
}
detail::OperationAwaiter operator co_await(std::shared_ptr<AsyncOperation>&& operation) = delete;

// Continues at once on the main thread; from any other thread the coroutine
// is handed to the main thread and resumes in its next Update phase. The main
// thread is the one that first used the engine's task scheduler.
inline detail::MainThreadAwaiter SwitchToMainThread(CancellationToken token = {}) {
    return detail::MainThreadAwaiter(std::move(token));
}

}  // namespace host

}  // namespace resident

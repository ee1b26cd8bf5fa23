/*
 * Suspends coroutines for the frame-timed waits by parking them with the scheduler. Waits due in
 * an Update phase pass the earliest frame they may resume in; those with a condition are also
 * asked Ready() from that frame on, and stay parked while it is false.
 */
#include "host/tasks/FrameWaits.h"

#include <thread>

namespace resident::host::detail {

void YieldAwaiter::await_suspend(std::coroutine_handle<> handle) {
    auto& scheduler = TaskScheduler::Current();
    scheduler.ParkUntilUpdate(*this, handle, scheduler.nextUpdateFrame());
}

void EndOfFrameAwaiter::await_suspend(std::coroutine_handle<> handle) {
    TaskScheduler::Current().ParkUntilEndOfFrame(*this, handle);
}

DelayAwaiter::DelayAwaiter(double seconds, TimeBase base, CancellationToken token)
    : FrameWait(std::move(token)), seconds_(seconds), base_(base) {}

void DelayAwaiter::await_suspend(std::coroutine_handle<> handle) {
    auto& scheduler = TaskScheduler::Current();
    // The delay counts from the await, not from when the awaiter was built.
    due_ = Time::Now(base_) + seconds_;
    // Even a zero or negative delay waits for the next Update phase to run.
    scheduler.ParkUntilUpdate(*this, handle, scheduler.nextUpdateFrame());
}

bool DelayAwaiter::Ready() {
    return Time::Reached(base_, due_);
}

void DelayFrameAwaiter::await_suspend(std::coroutine_handle<> handle) {
    auto& scheduler = TaskScheduler::Current();
    // With frames_ at 3 and an await in frame 10, the wait is due in frame 13.
    scheduler.ParkUntilUpdate(*this, handle, scheduler.currentFrame() + frames_);
}

void OperationAwaiter::await_suspend(std::coroutine_handle<> handle) {
    auto& scheduler = TaskScheduler::Current();
    scheduler.ParkUntilUpdate(*this, handle, scheduler.nextUpdateFrame());
}

bool MainThreadAwaiter::await_ready() {
    // Continues on the calling thread, where await_resume throws; scheduler_ stays null, but
    // await_suspend is not reached.
    if (token_.isCancellationRequested()) return true;
    scheduler_ = TaskScheduler::ForOtherThreads();
    if (!scheduler_) scheduler_ = &TaskScheduler::Current();
    return std::this_thread::get_id() == scheduler_->mainThread();
}

void MainThreadAwaiter::await_suspend(std::coroutine_handle<> handle) {
    scheduler_->PostToMainThread(handle);
}

}  // namespace resident::host::detail

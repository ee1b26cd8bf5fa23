/*
 * Keeps a task's outcome and the one coroutine waiting for it. The value or error is stored first;
 * Finish() then fixes the status and hands the waiter back for the caller to resume, while
 * Abandon() cancels a pending task and destroys its waiter. A failure that was neither read nor
 * passed to Forget() is logged when the state is destroyed.
 */
#include "host/tasks/Task.h"

#include <string>

#include "host/log/Log.h"

namespace resident::host::detail {
namespace {

// An exception_ptr shows its type only when rethrown; types derived from OperationCanceledError
// count as cancellation too.
bool IsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TaskStateBase::~TaskStateBase() {
    if (status_ == TaskStatus::Faulted && !observed_ && !forgotten_) {
        try {
            Log::Exception("Unobserved task exception: " + Describe(error_), Log::CurrentStackTrace());
        } catch (...) {
            // A destructor must not throw; losing the log line is the lesser harm.
        }
    }
    // A waiter still parked here has nothing left to resume it, so its frame goes with the state.
    if (continuation_) continuation_.destroy();
}

std::coroutine_handle<> TaskStateBase::Finish() noexcept {
    if (!error_)
        status_ = TaskStatus::Succeeded;
    else
        status_ = IsCancellation(error_) ? TaskStatus::Canceled : TaskStatus::Faulted;
    if (forgotten_ && status_ == TaskStatus::Faulted) ReportForgotten();
    // Cleared as it is returned, so the destructor cannot destroy a frame the caller now has to
    // resume.
    return std::exchange(continuation_, {});
}

void TaskStateBase::Abandon() noexcept {
    if (isCompleted()) return;
    error_ = std::make_exception_ptr(OperationCanceledError());
    status_ = TaskStatus::Canceled;
    // Destroying the waiter may release Task handles it holds, so this comes last, with the
    // outcome already in place.
    if (auto awaiter = std::exchange(continuation_, {})) awaiter.destroy();
}

void TaskStateBase::Park(std::coroutine_handle<> awaiter) {
    if (continuation_) throw InvalidOperationError("A task can be awaited by one coroutine at a time.");
    continuation_ = awaiter;
}

void TaskStateBase::RethrowIfFailed() {
    if (!isCompleted()) throw InvalidOperationError("The task has not finished yet.");
    // Marked before the rethrow, so a failure delivered here is not logged again by the
    // destructor.
    observed_ = true;
    if (error_) std::rethrow_exception(error_);
}

void TaskStateBase::Forget(std::function<void(std::exception_ptr)> onFailure) {
    if (forgotten_) return;
    forgotten_ = true;
    onFailure_ = std::move(onFailure);
    // A task that faulted earlier is reported now; one still pending is reported by Finish().
    if (status_ == TaskStatus::Faulted && !observed_) ReportForgotten();
}

void TaskStateBase::ReportForgotten() noexcept {
    observed_ = true;
    try {
        if (onFailure_)
            onFailure_(error_);
        else
            Log::Exception(error_);
    } catch (...) {
        // Reached from a coroutine's final suspension, which must not throw.
    }
}

}  // namespace resident::host::detail

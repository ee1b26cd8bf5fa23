/*
 * Lets a coroutine wait on a predicate. The await first checks for a fired token or a condition
 * that already holds and then continues without parking; otherwise Park hands the awaiter to the
 * scheduler for the next Update phase, where Ready() asks the same predicate again.
 */
#include "host/tasks/WaitUntil.h"

#include "host/Errors.h"

namespace resident::host {
namespace {

void Require(const std::function<bool()>& predicate) {
    // Raised at the await itself, before an empty std::function could be called.
    if (!predicate) throw ArgumentError("A wait condition needs a predicate.");
}

void Park(detail::FrameWait& wait, std::coroutine_handle<> handle) {
    auto& scheduler = TaskScheduler::Current();
    scheduler.ParkUntilUpdate(wait, handle, scheduler.nextUpdateFrame());
}

}  // namespace

WaitUntil::WaitUntil(std::function<bool()> condition, CancellationToken token)
    : FrameWait(std::move(token)), predicate(std::move(condition)) {}

bool WaitUntil::await_ready() {
    Require(predicate);
    // The token comes first, so a cancelled wait skips the predicate and await_resume throws.
    return tokenCancelled() || predicate();
}

void WaitUntil::await_suspend(std::coroutine_handle<> handle) {
    Park(*this, handle);
}

WaitWhile::WaitWhile(std::function<bool()> condition, CancellationToken token)
    : FrameWait(std::move(token)), predicate(std::move(condition)) {}

bool WaitWhile::await_ready() {
    Require(predicate);
    return tokenCancelled() || !predicate();
}

void WaitWhile::await_suspend(std::coroutine_handle<> handle) {
    Park(*this, handle);
}

}  // namespace resident::host

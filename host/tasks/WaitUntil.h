#pragma once

#include <coroutine>
#include <functional>

#include "host/tasks/Cancellation.h"
#include "host/tasks/TaskScheduler.h"

namespace resident::host {

// Waits until the predicate holds, checked in each Update phase. A routine
// yields it (`co_yield WaitUntil{pred}`); a task awaits it
// (`co_await WaitUntil(pred, token)`), and there a predicate that already
// holds continues at once. The token only matters to tasks.
class WaitUntil : public detail::FrameWait {
public:
    explicit WaitUntil(std::function<bool()> condition, CancellationToken token = {});

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { ThrowIfFailed(); }

    std::function<bool()> predicate;

private:
    bool Ready() override { return predicate(); }
};

// Waits while the predicate holds; the mirror of WaitUntil.
class WaitWhile : public detail::FrameWait {
public:
    explicit WaitWhile(std::function<bool()> condition, CancellationToken token = {});

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { ThrowIfFailed(); }

    std::function<bool()> predicate;

private:
    bool Ready() override { return !predicate(); }
};

}  // namespace resident::host

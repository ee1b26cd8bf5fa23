/*
 * Holds jobs in a deque and starts them while fewer than the limit are running. Enqueue adds a job
 * and calls Pump, Pump hands jobs to RunJob, and RunJob calls Pump again when its job ends, so
 * each finished job makes room for the next. The state is shared by pointer among queue copies and
 * running jobs.
 */
#include "downloads/StartupLoadQueue.h"

#include "host/Errors.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/WaitUntil.h"

namespace resident::Kestrel::Utility::Tools {

StartupLoadQueue::StartupLoadQueue(std::int32_t concurrency) : state_(std::make_shared<State>()) {
    if (concurrency <= 0)
        throw host::ArgumentError("Specified argument was out of the range of valid values. (Parameter 'concurrency')");
    state_->_concurrency = concurrency;
}

host::Task<void> StartupLoadQueue::Enqueue(Job load) {
    if (!load) throw host::ArgumentError("Value cannot be null. (Parameter 'load')");
    host::TaskCompletionSource<void> completion;
    state_->_waiting.emplace_back(std::move(load), completion);
    Pump(state_);
    // This task ends with the job, not with its start; RunJob completes it through the copy stored
    // in the deque.
    return completion.task();
}

host::Task<void> StartupLoadQueue::WaitForIdle() const {
    auto state = state_;
    host::WaitUntil idle{[state] { return state->_running == 0 && state->_waiting.empty(); }, {}};
    co_await std::move(idle);
}

void StartupLoadQueue::Pump(const std::shared_ptr<State>& state) {
    // A job that finishes synchronously calls back in here; the loop already
    // running picks up the freed place.
    if (state->_pumping) return;
    state->_pumping = true;
    struct ClearPumping {
        State& s;
        ~ClearPumping() { s._pumping = false; }
    } clear{*state};
    while (state->_running < state->_concurrency && !state->_waiting.empty()) {
        auto [load, completion] = std::move(state->_waiting.front());
        state->_waiting.pop_front();
        // The place is counted before the job starts, because RunJob may finish, and decrement it,
        // before returning.
        ++state->_running;
        RunJob(state, std::move(load), std::move(completion));
    }
}

host::Task<void> StartupLoadQueue::RunJob(std::shared_ptr<State> state, Job load,
                                          host::TaskCompletionSource<void> completion) {
    std::exception_ptr error;
    try {
        host::Task<void> loading = load();
        co_await loading;
    } catch (...) {
        error = std::current_exception();
    }
    // The place is freed and the next job started before the completion is signalled, so code
    // resumed by it sees up-to-date counts.
    --state->_running;
    Pump(state);
    if (error)
        completion.TrySetException(error);
    else
        completion.TrySetResult();
}

}  // namespace resident::Kestrel::Utility::Tools

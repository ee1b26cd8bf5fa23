#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"

namespace resident::Kestrel::Utility::Tools {

// Caps how many start-up loads are in flight: jobs start in arrival order, at
// most `concurrency` at once, and each job's own task ends with its outcome.
// A failing job fails only its own task; the queue never cancels or drops one.
// Copies share one queue.
class StartupLoadQueue {
public:
    using Job = std::function<host::Task<void>()>;

    explicit StartupLoadQueue(std::int32_t concurrency);

    host::Task<void> Enqueue(Job load);
    // Ends, checking once per frame, when no job is running or waiting.
    host::Task<void> WaitForIdle() const;

    std::int32_t running() const { return state_->_running; }
    std::size_t waiting() const { return state_->_waiting.size(); }

private:
    // Job routines outlive the handle that started them, so they share this.
    struct State {
        std::int32_t _concurrency = 1;
        std::deque<std::pair<Job, host::TaskCompletionSource<void>>> _waiting;
        std::int32_t _running = 0;
        bool _pumping = false;
    };

    static void Pump(const std::shared_ptr<State>& state);
    static host::Task<void> RunJob(std::shared_ptr<State> state, Job load, host::TaskCompletionSource<void> completion);

    std::shared_ptr<State> state_;
};

}  // namespace resident::Kestrel::Utility::Tools

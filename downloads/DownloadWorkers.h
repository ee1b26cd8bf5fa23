#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/tasks/Cancellation.h"
#include "host/tasks/Task.h"
#include "host/tasks/WaitUntil.h"

namespace resident::Game::Downloads {

// The threads that write and hash downloaded files, so the frame loop never
// waits for the disk or a digest. Work given to one lane runs in order; a
// file keeps its lane, so its pieces land in the order they arrived.
// Shared by every engine of the process: a file may outlive the engine that
// started it (a frame destroyed at shutdown), and its last writes must still
// land for the next resume.
class DownloadWorkers {
public:
    class Lane {
    public:
        Lane();
        ~Lane();
        Lane(const Lane&) = delete;
        Lane& operator=(const Lane&) = delete;
        void Post(std::function<void()> job);

    private:
        void Run();
        std::mutex mutex_;
        std::condition_variable wake_;
        std::deque<std::function<void()>> jobs_;
        bool stopping_ = false;
        std::thread thread_;
    };

    static DownloadWorkers& Shared();
    // The lanes are dealt out in turn.
    Lane& NextLane();

    // Runs `work` on `lane` (the next one when null) and completes with its
    // result on the main thread, in the Update phase of a frame after it
    // finished (a frame wait).
    template <class T>
    static host::Task<T> Run(std::function<T()> work, host::CancellationToken token = {}, Lane* lane = nullptr);

private:
    DownloadWorkers();
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::atomic<std::size_t> next_{0};
};

template <class T>
host::Task<T> DownloadWorkers::Run(std::function<T()> work, host::CancellationToken token, Lane* lane) {
    struct Outcome {
        std::atomic<bool> done{false};
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    (lane ? *lane : Shared().NextLane()).Post([outcome, work = std::move(work)] {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done.store(true, std::memory_order_release);
    });
    host::WaitUntil finished([outcome] { return outcome->done.load(std::memory_order_acquire); }, std::move(token));
    co_await finished;
    if (outcome->error) std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

}  // namespace resident::Game::Downloads

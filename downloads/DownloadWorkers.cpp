#include "downloads/DownloadWorkers.h"

#include <sched.h>

#include <algorithm>

namespace resident::Game::Downloads {
namespace {

// One lane per core the process may run on beyond the main thread's, at
// least one and at most four: hashing is the heavy part and scales by file.
std::size_t LaneCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return static_cast<std::size_t>(std::clamp(cores - 1, 1, 4));
}

}  // namespace

DownloadWorkers::Lane::Lane() : thread_([this] { Run(); }) {}

DownloadWorkers::Lane::~Lane() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DownloadWorkers::Lane::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DownloadWorkers::Lane::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // What was posted still runs: a file's last pieces must land.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

DownloadWorkers::DownloadWorkers() {
    const std::size_t count = LaneCount();
    for (std::size_t i = 0; i < count; ++i) lanes_.push_back(std::make_unique<Lane>());
}

DownloadWorkers& DownloadWorkers::Shared() {
    static DownloadWorkers workers;
    return workers;
}

DownloadWorkers::Lane& DownloadWorkers::NextLane() {
    return *lanes_[next_.fetch_add(1, std::memory_order_relaxed) % lanes_.size()];
}

}  // namespace resident::Game::Downloads

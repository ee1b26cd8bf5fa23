#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace resident::bench {

// A worker thread that only waits, alive for the scope: the player always has
// workers, and with a second thread in the process the C library and
// shared-pointer copies switch to their atomic paths for good.
class SecondThread {
public:
    SecondThread()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              wake_.wait(lock, [this] { return stop_; });
          }) {}
    ~SecondThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    SecondThread(const SecondThread&) = delete;
    SecondThread& operator=(const SecondThread&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace resident::bench

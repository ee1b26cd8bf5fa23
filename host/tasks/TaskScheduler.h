#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/scene/Engine.h"
#include "host/scene/FrameHookMark.h"
#include "host/tasks/Cancellation.h"

namespace resident::host {

class TaskScheduler;

namespace detail {

// A coroutine suspended on a frame condition. The awaiter itself derives from
// this and lives in the suspended coroutine's frame, so parking costs no
// allocation beyond the scheduler's reused lists.
class FrameWait {
public:
    FrameWait() = default;
    explicit FrameWait(CancellationToken token) : token_(std::move(token)) {}
    // Copies carry the token only: a wait is copied as a description (a
    // routine instruction, an awaiter before its await), never while parked.
    FrameWait(const FrameWait& other) : token_(other.token_), unconditional_(other.unconditional_) {}
    FrameWait& operator=(const FrameWait& other) {
        token_ = other.token_;
        unconditional_ = other.unconditional_;
        return *this;
    }
    virtual ~FrameWait() = default;

    // Throws OperationCanceledError if the token fired, or what the condition threw.
    void ThrowIfFailed() const {
        if (canceled_ || error_ || tokenCancelled()) ThrowFailure();
    }
    bool tokenCancelled() const { return token_.isCancellationRequested(); }
    const CancellationToken& token() const { return token_; }

protected:
    // For waits that keep the default Ready(): the scheduler resumes them
    // without asking.
    void SetUnconditional() { unconditional_ = true; }

private:
    friend class host::TaskScheduler;
    [[noreturn]] void ThrowFailure() const;
    // Whether the condition holds now; only asked from `earliestFrame` on.
    virtual bool Ready() { return true; }

    CancellationToken token_;
    std::coroutine_handle<> handle_;
    std::int32_t earliestFrame_ = 0;
    bool canceled_ = false;
    bool unconditional_ = false;
    std::exception_ptr error_;
};

}  // namespace detail

// Resumes coroutines parked on frame waits: in the Update phase (after the
// component updates) or, for end-of-frame waits, in the EndOfFrame phase.
// Owns every parked coroutine frame: when the engine goes away they are
// destroyed without being resumed.
class TaskScheduler final : public EngineService {
public:
    explicit TaskScheduler(Engine& engine);
    ~TaskScheduler() override;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The running engine's scheduler, created on first use.
    static TaskScheduler& Current() { return Engine::Current().Service<TaskScheduler>(); }

    std::int32_t currentFrame() const { return engine_.time().frameCount; }
    // The first frame whose Update phase has not run yet.
    std::int32_t nextUpdateFrame() const;
    std::int32_t nextEndOfFrame() const;

    void ParkUntilUpdate(detail::FrameWait& wait, std::coroutine_handle<> handle, std::int32_t earliestFrame) {
        wait.handle_ = handle;
        wait.earliestFrame_ = earliestFrame;
        update_.push_back(&wait);
    }
    void ParkUntilEndOfFrame(detail::FrameWait& wait, std::coroutine_handle<> handle);
    // Thread-safe: the coroutine resumes on the main thread in the next Update phase.
    void PostToMainThread(std::coroutine_handle<> handle);

    std::thread::id mainThread() const { return mainThread_; }
    // The scheduler a worker thread may post to (the one created last and still alive).
    static TaskScheduler* ForOtherThreads() { return sharedInstance_.load(); }
    // Coroutines parked here right now.
    std::size_t parkedCount() const;

private:
    void RunUpdatePhase();
    void RunEndOfFramePhase();
    void DrainMainThreadQueue();
    // Resumes the due waits of `parked`; the rest, and waits parked meanwhile, stay in it.
    void ResumeDue(std::vector<detail::FrameWait*>& parked, std::vector<detail::FrameWait*>& scratch,
                   bool checkCondition);
    static void DestroyAll(std::vector<detail::FrameWait*>& parked);

    Engine& engine_;
    std::thread::id mainThread_;
    Engine::HookId updateHook_ = 0;
    Engine::HookId endOfFrameHook_ = 0;
    FrameHookMark updateRun_;
    FrameHookMark endOfFrameRun_;
    std::vector<detail::FrameWait*> update_;
    std::vector<detail::FrameWait*> endOfFrame_;
    std::vector<detail::FrameWait*> scratch_;
    mutable std::mutex queueMutex_;
    std::vector<std::coroutine_handle<>> mainThreadQueue_;
    std::vector<std::coroutine_handle<>> draining_;

    // Worker threads cannot ask for the current engine; they post to the
    // scheduler of the engine created last that is still alive.
    static inline std::atomic<TaskScheduler*> sharedInstance_{nullptr};
};

}  // namespace resident::host

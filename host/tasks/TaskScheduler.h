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

// A coroutine suspended on a frame condition it asks itself (a predicate, a
// delay, an operation). The awaiter derives from this and lives in the
// suspended coroutine's frame, so parking costs no allocation beyond the
// scheduler's reused lists. Waits that only wait for a frame keep nothing but
// their token: the scheduler's record of them is all they need.
class FrameWait {
public:
    FrameWait() = default;
    explicit FrameWait(CancellationToken token) : token_(std::move(token)) {}
    // Copies carry the token only: a wait is copied as a description (a
    // routine instruction, an awaiter before its await), never while parked.
    FrameWait(const FrameWait& other) : token_(other.token_) {}
    FrameWait& operator=(const FrameWait& other) {
        token_ = other.token_;
        return *this;
    }
    virtual ~FrameWait() = default;

    // Throws OperationCanceledError if the token fired, or what the condition threw.
    void ThrowIfFailed() const {
        if (canceled_ || error_ || tokenCancelled()) ThrowFailure();
    }
    bool tokenCancelled() const { return token_.isCancellationRequested(); }
    const CancellationToken& token() const { return token_; }

private:
    friend class host::TaskScheduler;
    [[noreturn]] void ThrowFailure() const;
    // Whether the condition holds now; only asked from the wait's earliest frame on.
    virtual bool Ready() = 0;

    CancellationToken token_;
    bool canceled_ = false;
    std::exception_ptr error_;
};

// A wait that resumes once its frame has come, or earlier when its token
// fires; the await then throws OperationCanceledError.
class FrameCountWait {
public:
    explicit FrameCountWait(CancellationToken token) : token_(std::move(token)) {}
    bool await_ready() const { return token_.isCancellationRequested(); }
    void await_resume() const { token_.ThrowIfCancellationRequested(); }

protected:
    CancellationToken token_;
};

// What the scheduler keeps of one parked coroutine, in the order they parked.
// A frame-count wait is resumed from this record alone, so the walk over
// them reads one list front to back and each coroutine frame once.
struct ParkedWait {
    // Built in place in the list: a record assembled on the stack and copied
    // in is read back across two partial stores, which stalls the park.
    ParkedWait(std::coroutine_handle<> h, const CancellationToken* t, std::int32_t frame)
        : handle(h), token(t), earliestFrame(frame), conditional(false) {}
    ParkedWait(std::coroutine_handle<> h, FrameWait& w, std::int32_t frame)
        : handle(h), wait(&w), earliestFrame(frame), conditional(true) {}

    std::coroutine_handle<> handle;
    union {
        FrameWait* wait;                 // `conditional`: the awaiter that asks its condition
        const CancellationToken* token;  // otherwise: its token, null when it can never fire
    };
    std::int32_t earliestFrame;
    bool conditional;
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

    // The running engine's scheduler, created on first use. Every await asks
    // for it, so the last one found is kept beside the engine's table.
    static TaskScheduler& Current() {
        Engine& engine = Engine::Current();
        TaskScheduler* last = lastFound_;
        if (last && &last->engine_ == &engine) [[likely]]
            return *last;
        return Find(engine);
    }

    std::int32_t currentFrame() const { return engine_.time().frameCount; }
    // The first frame whose Update phase has not run yet.
    std::int32_t nextUpdateFrame() const;
    std::int32_t nextEndOfFrame() const;

    // Inline: the waits a per-frame loop parks on every frame.
    // `token` lives in the awaiter while the coroutine is parked; null, or one
    // that can never fire, is not asked.
    void ParkUntilUpdate(std::coroutine_handle<> handle, const CancellationToken* token, std::int32_t earliestFrame) {
        update_.emplace_back(handle, token && token->canBeCanceled() ? token : nullptr, earliestFrame);
    }
    void ParkUntilUpdate(detail::FrameWait& wait, std::coroutine_handle<> handle, std::int32_t earliestFrame) {
        update_.emplace_back(handle, wait, earliestFrame);
    }
    void ParkUntilEndOfFrame(std::coroutine_handle<> handle, const CancellationToken& token);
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
    void ResumeDue(std::vector<detail::ParkedWait>& parked, std::vector<detail::ParkedWait>& scratch);
    // For a wait with its own condition: whether it resumes in this walk, its
    // cancellation or failure recorded for the await to throw.
    static bool ResumesNow(detail::FrameWait& wait, std::int32_t earliestFrame, std::int32_t frame);
    static void DestroyAll(std::vector<detail::ParkedWait>& parked);

    Engine& engine_;
    std::thread::id mainThread_;
    Engine::HookId updateHook_ = 0;
    Engine::HookId endOfFrameHook_ = 0;
    FrameHookMark updateRun_;
    FrameHookMark endOfFrameRun_;
    std::vector<detail::ParkedWait> update_;
    std::vector<detail::ParkedWait> endOfFrame_;
    std::vector<detail::ParkedWait> scratch_;
    mutable std::mutex queueMutex_;
    std::vector<std::coroutine_handle<>> mainThreadQueue_;
    std::vector<std::coroutine_handle<>> draining_;

    static TaskScheduler& Find(Engine& engine);
    // Cleared when that scheduler starts going away, so a lookup made while
    // it tears down goes to the engine's table (which no longer holds it).
    static inline TaskScheduler* lastFound_ = nullptr;

    // Worker threads cannot ask for the current engine; they post to the
    // scheduler of the engine created last that is still alive.
    static inline std::atomic<TaskScheduler*> sharedInstance_{nullptr};
};

}  // namespace resident::host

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
    std::int32_t earliestFrame_ = 0;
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

private:
    friend class host::TaskScheduler;
    // Kept here, not in the scheduler's record, while a token that can fire is parked.
    std::int32_t earliestFrame_ = 0;
};

// What the scheduler keeps of one parked coroutine, in the order they parked.
// A wait that neither has a token that can fire nor asks a condition is
// resumed from this record alone: its word is its earliest frame, shifted
// past the tag. Any other wait's word points at its awaiter (which lives in
// the coroutine frame and keeps its earliest frame), tagged with its kind.
// Sixteen bytes, so the walk over thousands of them stays in cache beside
// the coroutine frames it resumes.
struct ParkedWait {
    static constexpr int kTagBits = 2;
    static constexpr std::intptr_t kTagMask = (1 << kTagBits) - 1;
    enum Tag : std::intptr_t { kFrameOnly = 0, kToken = 1, kCondition = 2 };

    static constexpr std::intptr_t FrameWord(std::int32_t earliestFrame) {
        return static_cast<std::intptr_t>(earliestFrame) << kTagBits;
    }
    static std::intptr_t TokenWord(FrameCountWait& wait) { return reinterpret_cast<std::intptr_t>(&wait) | kToken; }
    static std::intptr_t ConditionWord(FrameWait& wait) { return reinterpret_cast<std::intptr_t>(&wait) | kCondition; }

    Tag tag() const { return static_cast<Tag>(word & kTagMask); }
    std::int32_t earliestFrame() const { return static_cast<std::int32_t>(word >> kTagBits); }
    FrameCountWait& tokenWait() const { return *reinterpret_cast<FrameCountWait*>(word & ~kTagMask); }
    FrameWait& conditionWait() const { return *reinterpret_cast<FrameWait*>(word & ~kTagMask); }

    std::coroutine_handle<> handle;
    std::intptr_t word;
};
static_assert(sizeof(ParkedWait) == 16);
static_assert(alignof(FrameCountWait) > ParkedWait::kTagMask && alignof(FrameWait) > ParkedWait::kTagMask);

// One phase's parked waits, and how many of them ask a token or a condition:
// a walk over a list with none reads nothing but the records.
struct ParkedList {
    // Growing is out of line: inlined into every coroutine that parks, it
    // would hold the record across the allocation and make the coroutine
    // save registers on every resume.
    void Park(std::coroutine_handle<> handle, std::intptr_t word) {
        if (records.size() == records.capacity()) [[unlikely]]
            return ParkGrowing(handle, word);
        records.push_back({handle, word});
    }
    void ParkWatched(std::coroutine_handle<> handle, std::intptr_t word) {
        Park(handle, word);
        ++watched;
    }
    [[gnu::noinline]] void ParkGrowing(std::coroutine_handle<> handle, std::intptr_t word);

    std::vector<ParkedWait> records;
    std::size_t watched = 0;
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
        Engine* engine = Engine::TryCurrent();
        if (engine == lastEngine_) [[likely]]
            return *lastFound_;
        return Find(engine);
    }

    std::int32_t currentFrame() const { return engine_.time().frameCount; }
    // The first frame whose Update phase has not run yet.
    std::int32_t nextUpdateFrame() const;
    std::int32_t nextEndOfFrame() const;

    // NextFrame() without a token, the wait a per-frame loop parks on every
    // frame: inlined into the coroutine, it reads the engine it looked the
    // scheduler up by rather than going through the scheduler to it.
    // The lookup that misses parks out of line, so nothing the inlined path
    // holds lives across a call and the coroutine saves no more registers
    // than its own body needs.
    [[gnu::always_inline]] static void ParkUntilNextUpdate(std::coroutine_handle<> handle) {
        Engine* engine = Engine::TryCurrent();
        if (engine != lastEngine_) [[unlikely]]
            return ParkUntilNextUpdateElsewhere(handle);
        lastFound_->update_.Park(handle, NextFrameWord(*engine));
    }
    void ParkUntilUpdate(std::coroutine_handle<> handle, std::int32_t earliestFrame) {
        update_.Park(handle, detail::ParkedWait::FrameWord(earliestFrame));
    }
    // The awaiter lives in the coroutine frame while it is parked; a token
    // that can never fire is not asked.
    void ParkUntilUpdate(detail::FrameCountWait& wait, std::coroutine_handle<> handle, std::int32_t earliestFrame) {
        Park(update_, wait, handle, earliestFrame);
    }
    void ParkUntilUpdate(detail::FrameWait& wait, std::coroutine_handle<> handle, std::int32_t earliestFrame);
    void ParkUntilEndOfFrame(detail::FrameCountWait& wait, std::coroutine_handle<> handle);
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
    void ResumeDue(detail::ParkedList& parked, detail::ParkedList& scratch);
    void ResumeFrameOnly(detail::ParkedList& parked, const detail::ParkedList& walking, std::int32_t frame);
    void ResumeAnyKind(detail::ParkedList& parked, const detail::ParkedList& walking, std::int32_t frame);
    [[gnu::noinline]] static void ParkUntilNextUpdateElsewhere(std::coroutine_handle<> handle);
    // Widened before the add and the shift, which then fold into one step.
    static std::intptr_t NextFrameWord(Engine& engine) {
        return (static_cast<std::intptr_t>(engine.time().frameCount) + 1) << detail::ParkedWait::kTagBits;
    }
    static void Park(detail::ParkedList& list, detail::FrameCountWait& wait, std::coroutine_handle<> handle,
                     std::int32_t earliestFrame) {
        if (!wait.token_.canBeCanceled()) return list.Park(handle, detail::ParkedWait::FrameWord(earliestFrame));
        wait.earliestFrame_ = earliestFrame;
        list.ParkWatched(handle, detail::ParkedWait::TokenWord(wait));
    }
    // For a wait with its own condition: whether it resumes in this walk, its
    // cancellation or failure recorded for the await to throw.
    static bool ResumesNow(detail::FrameWait& wait, std::int32_t frame);
    static void DestroyAll(detail::ParkedList& parked);

    Engine& engine_;
    std::thread::id mainThread_;
    Engine::HookId updateHook_ = 0;
    Engine::HookId endOfFrameHook_ = 0;
    FrameHookMark updateRun_;
    FrameHookMark endOfFrameRun_;
    detail::ParkedList update_;
    detail::ParkedList endOfFrame_;
    detail::ParkedList scratch_;
    mutable std::mutex queueMutex_;
    std::vector<std::coroutine_handle<>> mainThreadQueue_;
    std::vector<std::coroutine_handle<>> draining_;

    // Throws when there is no engine.
    static TaskScheduler& Find(Engine* engine);
    // Cleared when that scheduler starts going away, so a lookup made while
    // it tears down goes to the engine's table (which no longer holds it).
    // The engine it was found for is never null, so a lookup without an
    // engine misses and throws in Find.
    static inline TaskScheduler* lastFound_ = nullptr;
    static inline const char kNoEngine = 0;
    static inline const void* lastEngine_ = &kNoEngine;

    // Worker threads cannot ask for the current engine; they post to the
    // scheduler of the engine created last that is still alive.
    static inline std::atomic<TaskScheduler*> sharedInstance_{nullptr};
};

}  // namespace resident::host

#include "host/tasks/TaskScheduler.h"

#include <algorithm>
#include <utility>

namespace resident::host {

void detail::FrameWait::ThrowFailure() const {
    if (canceled_ || tokenCancelled()) throw OperationCanceledError();
    std::rethrow_exception(error_);
}

void detail::ParkedList::ParkGrowing(std::coroutine_handle<> handle, std::intptr_t word) {
    records.push_back({handle, word});
}

TaskScheduler::TaskScheduler(Engine& engine) : engine_(engine), mainThread_(engine.mainThread()) {
    updateHook_ = engine_.AddFrameHook(FramePhase::Update, [this] { RunUpdatePhase(); });
    endOfFrameHook_ = engine_.AddFrameHook(FramePhase::EndOfFrame, [this] { RunEndOfFramePhase(); });
    sharedInstance_.store(this);
}

TaskScheduler::~TaskScheduler() {
    if (lastFound_ == this) {
        lastFound_ = nullptr;
        lastEngine_ = &kNoEngine;
    }
    engine_.RemoveFrameHook(updateHook_);
    engine_.RemoveFrameHook(endOfFrameHook_);
    TaskScheduler* self = this;
    sharedInstance_.compare_exchange_strong(self, nullptr);
    DestroyAll(update_);
    DestroyAll(endOfFrame_);
    std::vector<std::coroutine_handle<>> posted;
    {
        std::lock_guard lock(queueMutex_);
        posted.swap(mainThreadQueue_);
    }
    for (auto handle : posted) handle.destroy();
}

TaskScheduler& TaskScheduler::Find(Engine* engine) {
    // Without an engine, Current() throws.
    TaskScheduler& found = (engine ? *engine : Engine::Current()).Service<TaskScheduler>();
    lastFound_ = &found;
    lastEngine_ = engine;
    return found;
}

std::int32_t TaskScheduler::nextUpdateFrame() const {
    return updateRun_.NextRunFrame(engine_);
}

std::int32_t TaskScheduler::nextEndOfFrame() const {
    return endOfFrameRun_.NextRunFrame(engine_);
}

void TaskScheduler::ParkUntilNextUpdateElsewhere(std::coroutine_handle<> handle) {
    Engine* engine = Engine::TryCurrent();
    TaskScheduler& scheduler = Find(engine);
    scheduler.update_.Park(handle, NextFrameWord(*engine));
}

void TaskScheduler::ParkUntilUpdate(detail::FrameWait& wait, std::coroutine_handle<> handle,
                                    std::int32_t earliestFrame) {
    wait.earliestFrame_ = earliestFrame;
    update_.ParkWatched(handle, detail::ParkedWait::ConditionWord(wait));
}

void TaskScheduler::ParkUntilEndOfFrame(detail::FrameCountWait& wait, std::coroutine_handle<> handle) {
    Park(endOfFrame_, wait, handle, nextEndOfFrame());
}

void TaskScheduler::PostToMainThread(std::coroutine_handle<> handle) {
    std::lock_guard lock(queueMutex_);
    mainThreadQueue_.push_back(handle);
}

std::size_t TaskScheduler::parkedCount() const {
    std::lock_guard lock(queueMutex_);
    return update_.records.size() + endOfFrame_.records.size() + mainThreadQueue_.size();
}

void TaskScheduler::RunUpdatePhase() {
    updateRun_.Ran(engine_.time().frameCount);
    DrainMainThreadQueue();
    ResumeDue(update_, scratch_);
}

void TaskScheduler::RunEndOfFramePhase() {
    endOfFrameRun_.Ran(engine_.time().frameCount);
    ResumeDue(endOfFrame_, scratch_);
}

void TaskScheduler::DrainMainThreadQueue() {
    {
        std::lock_guard lock(queueMutex_);
        if (mainThreadQueue_.empty()) return;
        draining_.swap(mainThreadQueue_);
    }
    for (auto handle : draining_) handle.resume();
    draining_.clear();
}

void TaskScheduler::ResumeDue(detail::ParkedList& parked, detail::ParkedList& scratch) {
    if (parked.records.empty()) return;
    // Resumed coroutines park new waits in `parked` while we walk the old ones;
    // both lists keep their capacity, so steady state allocates nothing.
    std::swap(scratch, parked);
    const std::int32_t frame = engine_.time().frameCount;
    if (scratch.watched == 0)
        ResumeFrameOnly(parked, scratch, frame);
    else
        ResumeAnyKind(parked, scratch, frame);
    scratch.records.clear();
    scratch.watched = 0;
}

// Coroutine frames are spread over the heap and a walk over thousands of them
// waits on memory, so the walks ask for the frames a few records ahead. Every
// record not reached yet is alive (each frame is suspended at one place).
// Resumes never touch the list walked; held in locals, its bounds are not
// reread after every resume.
namespace {
constexpr std::size_t kFramesAhead = 8;
}

void TaskScheduler::ResumeFrameOnly(detail::ParkedList& parked, const detail::ParkedList& walking, std::int32_t frame) {
    // Tag bits are zero here, so a record is due when its word is at most this one.
    const std::intptr_t due = detail::ParkedWait::FrameWord(frame);
    const auto step = [&parked, due](const detail::ParkedWait& entry) {
        if (entry.word > due)
            parked.Park(entry.handle, entry.word);
        else
            entry.handle.resume();
    };
    const detail::ParkedWait* next = walking.records.data();
    const detail::ParkedWait* const end = next + walking.records.size();
    // Split in two so the records near the end do not ask each step whether to prefetch.
    const detail::ParkedWait* const prefetchEnd = end - std::min(walking.records.size(), kFramesAhead);
    for (; next != prefetchEnd; ++next) {
        __builtin_prefetch(next[kFramesAhead].handle.address());
        step(*next);
    }
    for (; next != end; ++next) step(*next);
}

void TaskScheduler::ResumeAnyKind(detail::ParkedList& parked, const detail::ParkedList& walking, std::int32_t frame) {
    const detail::ParkedWait* const records = walking.records.data();
    const std::size_t count = walking.records.size();
    const std::size_t prefetched = count > kFramesAhead ? count - kFramesAhead : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < prefetched) __builtin_prefetch(records[i + kFramesAhead].handle.address());
        const detail::ParkedWait& entry = records[i];
        bool resumes = false;
        switch (entry.tag()) {
            case detail::ParkedWait::kFrameOnly:
                resumes = entry.earliestFrame() <= frame;
                break;
            case detail::ParkedWait::kToken: {
                const detail::FrameCountWait& wait = entry.tokenWait();
                resumes = wait.token_.isCancellationRequested() || wait.earliestFrame_ <= frame;
                break;
            }
            case detail::ParkedWait::kCondition:
                resumes = ResumesNow(entry.conditionWait(), frame);
                break;
        }
        if (!resumes) {
            if (entry.tag() == detail::ParkedWait::kFrameOnly)
                parked.Park(entry.handle, entry.word);
            else
                parked.ParkWatched(entry.handle, entry.word);
            continue;
        }
        // The awaiter lives in the coroutine frame; it may be gone after the resume.
        entry.handle.resume();
    }
}

bool TaskScheduler::ResumesNow(detail::FrameWait& wait, std::int32_t frame) {
    if (wait.tokenCancelled()) {
        wait.canceled_ = true;
        return true;
    }
    if (wait.earliestFrame_ > frame) return false;
    try {
        return wait.Ready();
    } catch (...) {
        wait.error_ = std::current_exception();
        return true;
    }
}

void TaskScheduler::DestroyAll(detail::ParkedList& parked) {
    // Destroying a frame can end other tasks, but never one parked here: each
    // frame is suspended at exactly one place.
    detail::ParkedList frames;
    std::swap(frames, parked);
    for (const detail::ParkedWait& entry : frames.records) entry.handle.destroy();
}

}  // namespace resident::host

#include "host/tasks/TaskScheduler.h"

#include <utility>

namespace resident::host {

void detail::FrameWait::ThrowFailure() const {
    if (canceled_ || tokenCancelled()) throw OperationCanceledError();
    std::rethrow_exception(error_);
}

TaskScheduler::TaskScheduler(Engine& engine) : engine_(engine), mainThread_(engine.mainThread()) {
    updateHook_ = engine_.AddFrameHook(FramePhase::Update, [this] { RunUpdatePhase(); });
    endOfFrameHook_ = engine_.AddFrameHook(FramePhase::EndOfFrame, [this] { RunEndOfFramePhase(); });
    sharedInstance_.store(this);
}

TaskScheduler::~TaskScheduler() {
    if (lastFound_ == this) lastFound_ = nullptr;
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

TaskScheduler& TaskScheduler::Find(Engine& engine) {
    TaskScheduler& found = engine.Service<TaskScheduler>();
    lastFound_ = &found;
    return found;
}

std::int32_t TaskScheduler::nextUpdateFrame() const {
    return updateRun_.NextRunFrame(engine_);
}

std::int32_t TaskScheduler::nextEndOfFrame() const {
    return endOfFrameRun_.NextRunFrame(engine_);
}

void TaskScheduler::ParkUntilEndOfFrame(std::coroutine_handle<> handle, const CancellationToken& token) {
    endOfFrame_.emplace_back(handle, token.canBeCanceled() ? &token : nullptr, nextEndOfFrame());
}

void TaskScheduler::PostToMainThread(std::coroutine_handle<> handle) {
    std::lock_guard lock(queueMutex_);
    mainThreadQueue_.push_back(handle);
}

std::size_t TaskScheduler::parkedCount() const {
    std::lock_guard lock(queueMutex_);
    return update_.size() + endOfFrame_.size() + mainThreadQueue_.size();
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

void TaskScheduler::ResumeDue(std::vector<detail::ParkedWait>& parked, std::vector<detail::ParkedWait>& scratch) {
    if (parked.empty()) return;
    // Resumed coroutines park new waits in `parked` while we walk the old ones;
    // both lists keep their capacity, so steady state allocates nothing.
    scratch.swap(parked);
    const std::int32_t frame = engine_.time().frameCount;
    // Coroutine frames are spread over the heap and a walk over thousands of
    // them waits on memory, so the walk asks for the frames a few records
    // ahead. Every record not reached yet is alive (each frame is suspended
    // at one place).
    constexpr std::size_t kFramesAhead = 8;
    // Resumes never touch `scratch`; held in locals, its bounds are not reread after every resume.
    const detail::ParkedWait* const records = scratch.data();
    const std::size_t count = scratch.size();
    const std::size_t prefetched = count > kFramesAhead ? count - kFramesAhead : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < prefetched) __builtin_prefetch(records[i + kFramesAhead].handle.address());
        // Read by field: a copy of the record on the stack would be read back
        // across a wider store, which stalls every step.
        const detail::ParkedWait& entry = records[i];
        const std::coroutine_handle<> handle = entry.handle;
        if (!entry.conditional) {
            const CancellationToken* token = entry.token;
            const bool fired = token && token->isCancellationRequested();
            if (!fired && entry.earliestFrame > frame) {
                parked.emplace_back(handle, token, entry.earliestFrame);
                continue;
            }
        } else if (!ResumesNow(*entry.wait, entry.earliestFrame, frame)) {
            parked.emplace_back(handle, *entry.wait, entry.earliestFrame);
            continue;
        }
        // The awaiter lives in the coroutine frame; it may be gone after the resume.
        handle.resume();
    }
    scratch.clear();
}

bool TaskScheduler::ResumesNow(detail::FrameWait& wait, std::int32_t earliestFrame, std::int32_t frame) {
    if (wait.tokenCancelled()) {
        wait.canceled_ = true;
        return true;
    }
    if (earliestFrame > frame) return false;
    try {
        return wait.Ready();
    } catch (...) {
        wait.error_ = std::current_exception();
        return true;
    }
}

void TaskScheduler::DestroyAll(std::vector<detail::ParkedWait>& parked) {
    // Destroying a frame can end other tasks, but never one parked here: each
    // frame is suspended at exactly one place.
    std::vector<detail::ParkedWait> frames;
    frames.swap(parked);
    for (const detail::ParkedWait& entry : frames) entry.handle.destroy();
}

}  // namespace resident::host

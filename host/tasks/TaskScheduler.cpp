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

std::int32_t TaskScheduler::nextUpdateFrame() const {
    return updateRun_.NextRunFrame(engine_);
}

std::int32_t TaskScheduler::nextEndOfFrame() const {
    return endOfFrameRun_.NextRunFrame(engine_);
}

void TaskScheduler::ParkUntilEndOfFrame(detail::FrameWait& wait, std::coroutine_handle<> handle) {
    wait.handle_ = handle;
    wait.earliestFrame_ = nextEndOfFrame();
    endOfFrame_.push_back(&wait);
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
    ResumeDue(update_, scratch_, true);
}

void TaskScheduler::RunEndOfFramePhase() {
    endOfFrameRun_.Ran(engine_.time().frameCount);
    ResumeDue(endOfFrame_, scratch_, false);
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

void TaskScheduler::ResumeDue(std::vector<detail::FrameWait*>& parked, std::vector<detail::FrameWait*>& scratch,
                              bool checkCondition) {
    if (parked.empty()) return;
    // Resumed coroutines park new waits in `parked` while we walk the old ones;
    // both lists keep their capacity, so steady state allocates nothing.
    scratch.swap(parked);
    std::int32_t frame = engine_.time().frameCount;
    // Coroutine frames are spread over the heap and a walk over thousands of
    // them waits on memory, so the walk asks for its waits a few steps ahead,
    // and for the frame a wait resumes once the wait itself has arrived. Every
    // wait not reached yet is alive (each frame is suspended at one place).
    constexpr std::size_t kWaitsAhead = 8, kFramesAhead = 4;
    const std::size_t count = scratch.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kWaitsAhead < count) __builtin_prefetch(scratch[i + kWaitsAhead]);
        if (i + kFramesAhead < count) __builtin_prefetch(scratch[i + kFramesAhead]->handle_.address());
        detail::FrameWait* wait = scratch[i];
        if (wait->tokenCancelled()) {
            wait->canceled_ = true;
        } else if (wait->earliestFrame_ > frame) {
            parked.push_back(wait);
            continue;
        } else if (checkCondition && !wait->unconditional_) {
            try {
                if (!wait->Ready()) {
                    parked.push_back(wait);
                    continue;
                }
            } catch (...) {
                wait->error_ = std::current_exception();
            }
        }
        // The wait lives in the coroutine frame; it may be gone after the resume.
        wait->handle_.resume();
    }
    scratch.clear();
}

void TaskScheduler::DestroyAll(std::vector<detail::FrameWait*>& parked) {
    // Destroying a frame can end other tasks, but never one parked here: each
    // frame is suspended at exactly one place.
    std::vector<detail::FrameWait*> frames;
    frames.swap(parked);
    for (detail::FrameWait* wait : frames) wait->handle_.destroy();
}

}  // namespace resident::host

/*
 * Holds callbacks until an operation completes, then runs them once in the order they were added.
 */
#include "host/tasks/AsyncOperation.h"

namespace resident::host {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (done_) {
        callback(*this);
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    // Set before the callbacks run, so one registered from inside a callback runs at once and a
    // nested Complete() returns.
    done_ = true;
    progress_ = 1;
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& cb : callbacks) cb(*this);
}

}  // namespace resident::host

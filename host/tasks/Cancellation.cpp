/*
 * Keeps callbacks in a state shared by a source and its tokens, and runs them when the source is
 * cancelled. Registrations hold that state weakly and remove their entry by id, so disposing one
 * after the state is gone does nothing.
 */
#include "host/tasks/Cancellation.h"

#include <algorithm>

namespace resident::host {

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return {};
    if (state_->cancelled) {
        callback();
        return {};
    }
    // Ids start at 1, which leaves 0 to mark a registration that holds nothing.
    auto id = state_->nextId++;
    state_->callbacks.emplace_back(id, std::move(callback));
    return CancellationRegistration(state_, id);
}

void CancellationRegistration::Dispose() {
    if (id_ == 0) return;
    if (auto s = state_.lock()) {
        auto& cbs = s->callbacks;
        cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [&](auto& e) { return e.first == id_; }), cbs.end());
    }
    id_ = 0;
}

void CancellationSource::Cancel() {
    // A callback may dispose a later registration or free this source, so take
    // the callbacks one at a time from the shared state.
    auto state = state_;
    if (state->cancelled) return;
    // Set before the loop: a nested Cancel() returns, and a callback registered meanwhile runs at
    // once instead of joining the list.
    state->cancelled = true;
    while (!state->callbacks.empty()) {
        auto callback = std::move(state->callbacks.front().second);
        state->callbacks.erase(state->callbacks.begin());
        callback();
    }
}

CancellationSource CancellationSource::CreateLinked(const CancellationToken& a, const CancellationToken& b) {
    CancellationSource linked;
    auto weak = std::weak_ptr<detail::CancellationState>(linked.state_);
    auto fire = [weak] {
        if (auto s = weak.lock()) {
            // The source is returned by value, so the callback captures its state and cancels
            // through a temporary source over it.
            CancellationSource view;
            view.state_ = s;
            view.Cancel();
        }
    };
    // If a has already fired, fire runs inside Register and the linked source is returned
    // cancelled.
    linked.links_.push_back(a.Register(fire));
    linked.links_.push_back(b.Register(fire));
    return linked;
}

}  // namespace resident::host

#include "host/tasks/Cancellation.h"

#include <algorithm>

namespace host {

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return {};
    if (state_->cancelled) {
        callback();
        return {};
    }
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
    if (state_->cancelled) return;
    state_->cancelled = true;
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& [id, cb] : callbacks) cb();
}

CancellationSource CancellationSource::CreateLinked(const CancellationToken& a, const CancellationToken& b) {
    CancellationSource linked;
    auto weak = std::weak_ptr<detail::CancellationState>(linked.state_);
    auto fire = [weak] {
        if (auto s = weak.lock()) {
            CancellationSource view;
            view.state_ = s;
            view.Cancel();
        }
    };
    linked.links_.push_back(a.Register(fire));
    linked.links_.push_back(b.Register(fire));
    return linked;
}

}  // namespace host

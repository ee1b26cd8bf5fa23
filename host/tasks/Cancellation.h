#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/Errors.h"

namespace resident::host {

namespace detail {
struct CancellationState {
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
};
}  // namespace detail

class CancellationRegistration;

// Read side of a cancellation: waits poll it, callbacks run when it fires.
// A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    bool isCancellationRequested() const { return state_ && state_->cancelled; }
    bool canBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (isCancellationRequested()) throw OperationCanceledError();
    }
    // Runs `callback` once when cancelled (at once if already cancelled).
    CancellationRegistration Register(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::CancellationState> state_;
};

// Drops its callback when destroyed or disposed.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> s, std::uint64_t id)
        : state_(std::move(s)), id_(id) {}
    CancellationRegistration(CancellationRegistration&& o) noexcept : state_(std::move(o.state_)), id_(o.id_) {
        o.id_ = 0;
    }
    CancellationRegistration& operator=(CancellationRegistration&& o) noexcept {
        if (this != &o) {
            Dispose();
            state_ = std::move(o.state_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    ~CancellationRegistration() { Dispose(); }
    void Dispose();

private:
    std::weak_ptr<detail::CancellationState> state_;
    std::uint64_t id_ = 0;
};

class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}
    CancellationToken token() const { return CancellationToken(state_); }
    bool isCancellationRequested() const { return state_->cancelled; }
    void Cancel();
    // A source that fires when any of the given tokens fires.
    static CancellationSource CreateLinked(const CancellationToken& a, const CancellationToken& b);

private:
    std::shared_ptr<detail::CancellationState> state_;
    std::vector<CancellationRegistration> links_;
};

}  // namespace resident::host

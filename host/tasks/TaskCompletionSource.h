#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "host/tasks/Task.h"

namespace resident::host {

// The producer side of a Task that no coroutine body computes: callbacks,
// operations, other modules complete it. A waiting coroutine resumes inside
// the TrySet... call. Copies share one task. When the last copy goes away
// before completing, the task ends canceled and a coroutine waiting for it is
// destroyed without resuming (nothing could ever wake it).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : guard_(std::make_shared<Guard>()) {}

    Task<T> task() const { return Task<T>(guard_->state); }

    template <class U = T>
    bool TrySetResult(U&& value) const requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) {
        auto& state = *guard_->state;
        if (state.isCompleted()) return false;
        state.SetValue(std::forward<U>(value));
        Complete();
        return true;
    }
    bool TrySetResult() const requires std::is_void_v<T> {
        if (guard_->state->isCompleted()) return false;
        Complete();
        return true;
    }
    bool TrySetException(std::exception_ptr error) const {
        if (guard_->state->isCompleted()) return false;
        guard_->state->SetError(std::move(error));
        Complete();
        return true;
    }
    bool TrySetCanceled() const { return TrySetException(std::make_exception_ptr(OperationCanceledError())); }
    // Ends the task canceled as if every copy had gone away: a coroutine
    // waiting for it is destroyed without resuming. For a producer that goes
    // away while its waiter still holds a copy (which would keep both alive).
    void Abandon() const { guard_->state->Abandon(); }

private:
    struct Guard {
        Guard() = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { state->Abandon(); }
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
    };

    void Complete() const {
        // The resumed coroutine may drop the last copy of this source.
        auto keep = guard_;
        if (auto awaiter = keep->state->Finish()) awaiter.resume();
    }

    std::shared_ptr<Guard> guard_;
};

}  // namespace resident::host

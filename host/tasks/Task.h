#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "host/Errors.h"

namespace resident::host {

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

template <class T>
class Task;

namespace detail {

// What a task's coroutine frame, its Task handles and its awaiter share. The
// frame goes away when the body finishes; the state stays while anyone holds
// a Task, so results and failures can be read after the frame is gone.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    TaskStatus status() const { return status_; }
    bool isCompleted() const { return status_ != TaskStatus::Pending; }

    // Result or error are in place: fixes the status and hands back the
    // coroutine waiting for it (null if none) for the caller to resume.
    std::coroutine_handle<> Finish() noexcept;
    // The task can never finish (its frame or source went away first): it ends
    // canceled, and a coroutine waiting for it is destroyed without resuming.
    void Abandon() noexcept;
    // Registers the single awaiter; a second concurrent one is an error.
    void Park(std::coroutine_handle<> awaiter);
    void SetError(std::exception_ptr error) noexcept { error_ = std::move(error); }
    // Marks the outcome observed and rethrows a failure.
    void RethrowIfFailed();
    void Forget(std::function<void(std::exception_ptr)> onFailure);
    std::exception_ptr error() const { return error_; }

private:
    void ReportForgotten() noexcept;

    TaskStatus status_ = TaskStatus::Pending;
    std::exception_ptr error_;
    std::coroutine_handle<> continuation_;
    bool observed_ = false;
    bool forgotten_ = false;
    std::function<void(std::exception_ptr)> onFailure_;
};

template <class T>
class TaskState final : public TaskStateBase {
public:
    template <class U>
    void SetValue(U&& value) {
        value_.emplace(std::forward<U>(value));
    }
    const T& Result() {
        RethrowIfFailed();
        return *value_;
    }
    // What an awaiter receives: a copy, or the value itself when T cannot be copied.
    T Take() {
        RethrowIfFailed();
        if constexpr (std::is_copy_constructible_v<T>)
            return *value_;
        else
            return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> final : public TaskStateBase {
public:
    void Result() { RethrowIfFailed(); }
    void Take() { RethrowIfFailed(); }
};

struct TaskFinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> frame) noexcept {
        std::coroutine_handle<> next = frame.promise().state->Finish();
        // Nobody else owns a finished frame; the state keeps the outcome.
        frame.destroy();
        return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseCore {
public:
    TaskPromiseCore() = default;
    TaskPromiseCore(const TaskPromiseCore&) = delete;
    TaskPromiseCore& operator=(const TaskPromiseCore&) = delete;
    ~TaskPromiseCore() {
        if (!state->isCompleted()) state->Abandon();
    }

    Task<T> get_return_object() { return Task<T>(state); }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    TaskFinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { state->SetError(std::current_exception()); }

    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
};

template <class T>
class TaskPromise final : public TaskPromiseCore<T> {
public:
    template <class U = T>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) { this->state->SetValue(std::forward<U>(value)); }
};

template <>
class TaskPromise<void> final : public TaskPromiseCore<void> {
public:
    void return_void() const noexcept {}
};

}  // namespace detail

// An awaitable result of a coroutine. The coroutine starts at once and runs
// until it first suspends; frame waits resume it in the engine's frame loop.
// Copies share one outcome. A task may be awaited by one coroutine at a time,
// or dropped: the body keeps running, and a failure nobody observed is logged
// when the last Task goes away.
template <class T = void>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using value_type = T;

    Task() = default;

    bool valid() const { return state_ != nullptr; }
    TaskStatus status() const { return state_ ? state_->status() : TaskStatus::Pending; }
    bool isCompleted() const { return state_ && state_->isCompleted(); }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    bool isCanceled() const { return status() == TaskStatus::Canceled; }

    // The value of a finished task; rethrows its failure. Throws
    // InvalidOperationError while the task is pending.
    decltype(auto) result() const {
        if (!state_) throw InvalidOperationError("The task is empty.");
        return state_->Result();
    }
    // The failure of a finished task (null if it succeeded or is pending);
    // reading it counts as observing it.
    std::exception_ptr exception() const {
        if (!state_ || !state_->isCompleted()) return nullptr;
        try {
            state_->RethrowIfFailed();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // Nobody will await this task: a failure is logged as soon as it happens
    // (cancellation is not a failure).
    void Forget() {
        if (state_) state_->Forget(nullptr);
    }
    // As Forget(), with the failure handed to `onFailure` instead of the log.
    void Forget(std::function<void(std::exception_ptr)> onFailure) {
        if (state_) state_->Forget(std::move(onFailure));
    }

    // A Task is its own awaiter (GCC 12 miscompiles awaiting a temporary
    // through operator co_await, and `co_await Compute()` is the common case).
    bool await_ready() const {
        if (!state_) throw InvalidOperationError("Awaiting an empty task.");
        return state_->isCompleted();
    }
    void await_suspend(std::coroutine_handle<> awaiter) const { state_->Park(awaiter); }
    T await_resume() const { return state_->Take(); }

    template <class U>
    static Task FromResult(U&& value) requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->SetValue(std::forward<U>(value));
        state->Finish();
        return Task(std::move(state));
    }
    static Task Completed() requires std::is_void_v<T> {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->Finish();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->SetError(std::move(error));
        state->Finish();
        return Task(std::move(state));
    }

    bool operator==(const Task& other) const { return state_ == other.state_; }

private:
    friend class detail::TaskPromiseCore<T>;
    template <class>
    friend class TaskCompletionSource;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace resident::host

#pragma once

#include <cstddef>
#include <exception>
#include <vector>

#include "host/Errors.h"
#include "host/tasks/Task.h"
#include "host/tasks/TaskCompletionSource.h"

namespace resident::host {

namespace detail {

// Collects the outcome of several tasks: a fault wins over a cancellation,
// and the earliest in the list wins among equals.
class FirstFailure {
public:
    void Record(std::exception_ptr error, bool canceled) {
        auto& slot = canceled ? canceled_ : fault_;
        if (!slot) slot = std::move(error);
    }
    void RethrowIfAny() const {
        if (fault_) std::rethrow_exception(fault_);
        if (canceled_) std::rethrow_exception(canceled_);
    }

private:
    std::exception_ptr fault_;
    std::exception_ptr canceled_;
};

template <class T>
Task<void> SignalWhenDone(Task<T> task, TaskCompletionSource<std::size_t> source, std::size_t index) {
    try {
        co_await task;
    } catch (...) {
        // The winner is reported by index; its outcome stays readable on the task.
    }
    source.TrySetResult(index);
}

}  // namespace detail

// Finishes when every task has finished, with their values in order. If any
// failed, it fails with the first fault (or, without faults, the first
// cancellation) after all have finished. The tasks must not be awaited elsewhere.
template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> results;
    results.reserve(tasks.size());
    detail::FirstFailure failure;
    for (auto& task : tasks) {
        try {
            results.push_back(co_await task);
        } catch (const OperationCanceledError&) {
            failure.Record(std::current_exception(), true);
        } catch (...) {
            failure.Record(std::current_exception(), false);
        }
    }
    failure.RethrowIfAny();
    co_return results;
}

inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    detail::FirstFailure failure;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (const OperationCanceledError&) {
            failure.Record(std::current_exception(), true);
        } catch (...) {
            failure.Record(std::current_exception(), false);
        }
    }
    failure.RethrowIfAny();
}

// Finishes with the index of the first task to finish, whatever its outcome.
// The others keep an internal awaiter until they finish, so only the winner
// may be awaited afterwards.
template <class T>
Task<std::size_t> WhenAny(std::vector<Task<T>> tasks) {
    if (tasks.empty()) throw ArgumentError("WhenAny needs at least one task.");
    TaskCompletionSource<std::size_t> source;
    for (std::size_t i = 0; i < tasks.size(); ++i) detail::SignalWhenDone(tasks[i], source, i);
    return source.task();
}

}  // namespace resident::host

#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <variant>

#include "host/routines/RoutineHandle.h"
#include "host/tasks/AsyncOperation.h"
#include "host/tasks/WaitUntil.h"

namespace resident::host {

// Waits a routine can yield besides "nothing" (next frame).
struct WaitForSeconds {
    float seconds;  // game time: scaled, and paused at time scale 0
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitForEndOfFrame {};

class WaitInstruction;

namespace detail {
struct RoutineFrame;
}

// An enumerator over wait instructions, written as a coroutine that
// `co_yield`s them. MoveNext runs the body up to its next co_yield (false at
// the end); exceptions from the body come out of MoveNext. Copies share one
// running sequence. A default Routine has no steps.
class Routine {
public:
    struct promise_type;

    Routine() = default;

    bool MoveNext();
    // The instruction last yielded; "nothing" before the first step and after the end.
    const WaitInstruction& Current() const;
    bool done() const;
    bool operator==(const Routine& other) const { return frame_ == other.frame_; }

private:
    explicit Routine(std::shared_ptr<detail::RoutineFrame> frame) : frame_(std::move(frame)) {}
    std::shared_ptr<detail::RoutineFrame> frame_;
};

// What a step asks the runner to wait for. Empty (std::monostate) means the
// next frame; a nested Routine runs to its end as a sub-routine, its first
// step at once; a RoutineHandle waits for another started routine to end; an
// operation waits until it is done.
class WaitInstruction
    : public std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile,
                          WaitForEndOfFrame, Routine, RoutineHandle, std::shared_ptr<AsyncOperation>> {
public:
    using variant::variant;
    using variant::operator=;
    WaitInstruction(std::nullptr_t) {}

    bool isNextFrame() const { return std::holds_alternative<std::monostate>(*this); }
    const variant& base() const { return *this; }
};

namespace detail {

// Owns the coroutine frame. The current instruction lives here rather than in
// the promise so it stays readable after the body ended and its frame is gone.
struct RoutineFrame {
    explicit RoutineFrame(std::coroutine_handle<> frame) : handle(frame) {}
    RoutineFrame(const RoutineFrame&) = delete;
    RoutineFrame& operator=(const RoutineFrame&) = delete;
    ~RoutineFrame() {
        if (handle) handle.destroy();
    }
    void Release() {
        if (handle) handle.destroy();
        handle = nullptr;
    }

    std::coroutine_handle<> handle;
    WaitInstruction current;
    std::exception_ptr error;
    bool stepping = false;
};

}  // namespace detail

struct Routine::promise_type {
    Routine get_return_object() {
        auto frame = std::make_shared<detail::RoutineFrame>(std::coroutine_handle<promise_type>::from_promise(*this));
        owner = frame.get();
        return Routine(std::move(frame));
    }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { owner->error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept {
        owner->current.emplace<std::monostate>();
        return {};
    }
    std::suspend_always yield_value(WaitInstruction instruction) {
        owner->current = std::move(instruction);
        return {};
    }
    // Routines wait by yielding; awaiting belongs to tasks.
    template <class U>
    std::suspend_never await_transform(U&&) = delete;

    detail::RoutineFrame* owner = nullptr;
};

}  // namespace resident::host

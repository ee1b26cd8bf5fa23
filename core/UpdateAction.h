#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace resident {

// A callback that knows which target and function it calls, so that a
// registration can later be matched by "same target, same function". Built
// from an object and one of its member functions, or from a plain function.
// Any other callable is its own identity: copies of it match each other and
// nothing else.
class UpdateAction {
public:
    UpdateAction() = default;

    UpdateAction(void (*function)()) : fn_(function) {
        if (function) std::memcpy(method_.data(), &function, sizeof function);
    }

    template <class T>
    UpdateAction(T* target, void (T::*method)()) : fn_([target, method] { (target->*method)(); }), target_(target) {
        static_assert(sizeof method <= sizeof(Method));
        std::memcpy(method_.data(), &method, sizeof method);
    }

    template <class F>
    requires(std::invocable<F&> && !std::same_as<std::decay_t<F>, UpdateAction> && !std::is_pointer_v<std::decay_t<F>>)
        UpdateAction(F function)
        : fn_(std::move(function)), id_(NextId()) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()() const { fn_(); }

    bool operator==(const UpdateAction& other) const {
        if (!fn_ || !other.fn_) return false;
        if (id_ != 0 || other.id_ != 0) return id_ == other.id_;
        return target_ == other.target_ && method_ == other.method_;
    }

private:
    using Method = std::array<unsigned char, 2 * sizeof(void*)>;
    static std::uint64_t NextId() {
        static std::uint64_t next = 0;
        return ++next;
    }

    std::function<void()> fn_;
    const void* target_ = nullptr;
    Method method_{};
    std::uint64_t id_ = 0;
};

}  // namespace resident

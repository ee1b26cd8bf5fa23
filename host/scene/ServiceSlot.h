#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

#include "host/object/Object.h"
#include "host/scene/Engine.h"

namespace resident::host {

namespace detail {
template <class T>
struct IsPointerLike : std::is_pointer<T> {};
template <class T>
struct IsPointerLike<Ref<T>> : std::true_type {};
template <class T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsPointerLike<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class P>
auto SlotTarget(P& pointer) {
    if constexpr (std::is_pointer_v<P>)
        return pointer;
    else
        return pointer.get();
}
}  // namespace detail

// A static-looking name (`GameRegistry::NC`, `CratesSettings::downloadURL`,
// ...) whose value lives in a service of the running engine, so that every
// engine starts with fresh state and nothing outlives the engine that made
// it. `State` is an engine service; `Member` the field this name stands for.
// Reading or writing it without a running engine throws InvalidOperationError.
//
// A slot holding a pointer (a weak reference, a shared, unique or plain
// pointer) reads like the pointer's target (`slot->Post(...)`, `*slot`,
// `if (slot)`, `slot.get()`); any other slot reads like its value
// (`slot->find(...)`, `slot = value`, `slot.value()`).
template <class State, auto Member>
class ServiceSlot {
public:
    using Value = std::remove_reference_t<decltype(std::declval<State&>().*Member)>;
    static constexpr bool kPointerLike = detail::IsPointerLike<Value>::value;

    static Value& value() { return Engine::Current().Service<State>().*Member; }
    operator Value&() const { return value(); }

    template <class U>
    requires std::is_assignable_v<Value&, U&&>
    const ServiceSlot& operator=(U&& other) const {
        value() = std::forward<U>(other);
        return *this;
    }

    auto operator->() const {
        if constexpr (kPointerLike)
            return detail::SlotTarget(value());
        else
            return &value();
    }
    decltype(auto) operator*() const {
        if constexpr (kPointerLike)
            return *detail::SlotTarget(value());
        else
            return value();
    }
    template <class U>
    requires std::equality_comparable_with<const Value&, const U&>
    bool operator==(const U& other) const { return value() == other; }
    // Only for pointers: the target, or null.
    auto get() const requires kPointerLike { return detail::SlotTarget(value()); }
    bool alive() const requires detail::IsRef<Value>::value { return value().alive(); }
    explicit operator bool() const requires kPointerLike ||
        (std::is_constructible_v<bool, Value> && !std::is_arithmetic_v<Value>) {
        return static_cast<bool>(value());
    }
    template <class Key>
    decltype(auto) operator[](Key&& key) const {
        return value()[std::forward<Key>(key)];
    }
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        return value()(std::forward<Args>(args)...);
    }
};

}  // namespace resident::host

#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "host/object/Object.h"
#include "host/scene/Engine.h"

namespace resident {

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<host::Ref<T>> : std::true_type {};
}  // namespace detail

// A static-looking name (`GameRegistry::NC`, `GameRegistry::SaveDate`, ...) whose value
// lives in a service of the running engine, so that every engine starts with
// fresh state and nothing outlives the engine that made it. `State` is an
// engine service; `Member` the field this name stands for.
//
// A slot holding a weak reference reads like the reference's target
// (`slot->Post(...)`, `if (slot)`, `slot.get()`); any other slot reads like its
// value (`slot->find(...)`, `slot = value`, `slot.value()`).
template <class State, auto Member>
class RegistrySlot {
public:
    using Value = std::remove_reference_t<decltype(std::declval<State&>().*Member)>;

    static Value& value() { return host::Engine::Current().Service<State>().*Member; }
    operator Value&() const { return value(); }

    template <class U>
        requires std::is_assignable_v<Value&, U&&>
    const RegistrySlot& operator=(U&& other) const {
        value() = std::forward<U>(other);
        return *this;
    }

    auto operator->() const {
        if constexpr (detail::IsRef<Value>::value)
            return value().get();
        else
            return &value();
    }
    decltype(auto) operator*() const {
        if constexpr (detail::IsRef<Value>::value)
            return *value().get();
        else
            return value();
    }
    template <class U>
        requires std::equality_comparable_with<const Value&, const U&>
    bool operator==(const U& other) const {
        return value() == other;
    }
    // Only for weak references: the target while it is alive.
    auto get() const
        requires detail::IsRef<Value>::value
    {
        return value().get();
    }
    bool alive() const
        requires detail::IsRef<Value>::value
    {
        return value().alive();
    }
    explicit operator bool() const
        requires detail::IsRef<Value>::value || (std::is_constructible_v<bool, Value> && !std::is_arithmetic_v<Value>)
    {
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

}  // namespace resident

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/object/FieldContext.h"
#include "host/object/FieldTraits.h"

namespace resident::host {

class Component;

// One named field of a registered component type, with its value kind and the
// type-erased conversions the templates and the cloner drive it through. The
// component passed in must be of the type the field was registered on.
class FieldDescriptor {
public:
    using Reader = std::function<bool(Component&, const nlohmann::json&, const FieldContext&, std::string& problem)>;
    using Writer = std::function<nlohmann::json(const Component&, const FieldContext&, std::string& problem)>;
    using Copier = std::function<void(const Component& from, Component& to, const FieldContext&)>;

    FieldDescriptor(std::string name, FieldKind kind, std::optional<FieldKind> elementKind, Reader read, Writer write,
                    Copier copy);

    // A field of component type T, read with `get(const T&)` and written with `set(T&, value)`.
    template <class T, class Get, class Set>
    static FieldDescriptor ForAccessors(std::string name, Get get, Set set);
    // A data member of T (or of one of its bases).
    template <class T, class V, class C>
    static FieldDescriptor ForMember(std::string name, V C::*member);

    const std::string& name() const { return name_; }
    FieldKind kind() const { return kind_; }
    // The kind of the elements of a list field.
    std::optional<FieldKind> elementKind() const { return elementKind_; }

    // Sets the field from JSON. When the value does not fit, the field keeps
    // its value, `problem` says why and the result is false.
    bool Read(Component& target, const nlohmann::json& value, const FieldContext& context, std::string& problem) const;
    // The field as JSON; a value that cannot be written exactly comes out as
    // null with a non-empty `problem`.
    nlohmann::json Write(const Component& source, const FieldContext& context, std::string& problem) const;
    void Copy(const Component& from, Component& to, const FieldContext& context) const;

private:
    std::string name_;
    FieldKind kind_;
    std::optional<FieldKind> elementKind_;
    Reader read_;
    Writer write_;
    Copier copy_;
};

template <class T, class Get, class Set>
FieldDescriptor FieldDescriptor::ForAccessors(std::string name, Get get, Set set) {
    using V = std::remove_cvref_t<std::invoke_result_t<Get&, const T&>>;
    using Traits = FieldTraits<V>;
    static_assert(std::is_invocable_v<Set&, T&, V>, "the setter must accept (T&, value)");

    Reader read = [set](Component& c, const nlohmann::json& j, const FieldContext& context, std::string& problem) {
        auto value = Traits::FromJson(j, context, problem);
        if (!value) return false;
        std::invoke(set, static_cast<T&>(c), std::move(*value));
        return true;
    };
    Writer write = [get](const Component& c, const FieldContext& context, std::string& problem) {
        return Traits::ToJson(std::invoke(get, static_cast<const T&>(c)), context, problem);
    };
    Copier copy = [get, set](const Component& from, Component& to, const FieldContext& context) {
        std::invoke(set, static_cast<T&>(to), Traits::Copy(std::invoke(get, static_cast<const T&>(from)), context));
    };
    std::optional<FieldKind> elementKind;
    if constexpr (requires { Traits::elementKind; }) elementKind = Traits::elementKind;
    return FieldDescriptor(std::move(name), Traits::kind, elementKind, std::move(read), std::move(write),
                           std::move(copy));
}

template <class T, class V, class C>
FieldDescriptor FieldDescriptor::ForMember(std::string name, V C::*member) {
    return ForAccessors<T>(
        std::move(name), [member](const T& t) -> const V& { return t.*member; },
        [member](T& t, V value) { t.*member = std::move(value); });
}

}  // namespace resident::host

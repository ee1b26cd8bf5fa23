/*
 * Selects, at compile time, how a field's C++ type is converted. FieldDescriptor::ForAccessors
 * picks FieldTraits<V> and wraps its FromJson, ToJson and Copy. Plain values convert directly,
 * while lists and records call the traits of their elements and members, handing the same context
 * and `problem` down. References are where the context is finally used: for paths when reading and
 * writing, for the copy map when cloning. FromJson reports failure as an empty optional plus a
 * message in `problem`.
 */
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/json/JsonValue.h"
#include "host/math/Color.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector.h"
#include "host/object/FieldContext.h"
#include "host/object/Object.h"
#include "host/object/RecordField.h"
#include "host/scene/SceneObject.h"

namespace resident {

// How each kind of component field is read from JSON, written to JSON and
// copied into a clone. FieldTraits<V> is specialised for every supported value
// type V; a field of any other type does not compile.
//
// JSON forms: numbers, booleans and strings as themselves; Vec2/Vec3/Vec4 and
// Quaternion as arrays of numbers; Color as [r,g,b,a], [r,g,b] or
// {"r","g","b","a"} (written as [r,g,b,a]); enums as their integer value; lists
// as arrays; references as {"ref": "Child/Sub"} with "component": "TypeName"
// (and "index": n for the n-th of that type) for component references, null for none.
namespace host {

// The run-time label of a field's type. Several C++ types can share one label, such as short and
// int under Int32.
enum class FieldKind {
    Bool,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quaternion,
    Color,
    Enum,
    List,
    ObjectRef,
    ComponentRef,
    Record,
    AssetRef,
};

namespace field_json {

// The shapes only fields have; plain values go through host/json's conversions.
// Each returns nothing and says why in `problem` when the JSON does not fit.
std::optional<Color> ReadColor(const nlohmann::json& j, std::string& problem);

// The shortest decimal that reads back as the same float, so saved files show 0.1, not
// 0.10000000149.
nlohmann::json FloatValue(float value);
nlohmann::json FloatArray(std::initializer_list<float> values);

// A reference as parsed from JSON, before anything is looked up. The default state means no
// target; ReadReference clears `none` once it has a path.
struct ReferenceSpec {
    bool none = true;
    std::string path;
    std::string component;  // registered type name; empty: any component of the field's type
    // Zero-based. With a component name it counts components registered under that name, without
    // one it counts those that match the field's type.
    int index = 0;
};
std::optional<ReferenceSpec> ReadReference(const nlohmann::json& j, std::string& problem);
// Needs a context made by ForTree; without a root no path resolves and the read fails with a
// message.
SceneObject* ResolveOwner(const ReferenceSpec& spec, const FieldContext& context, std::string& problem);
// null for no target; `component` (when given) lives on `owner`.
nlohmann::json WriteReference(const SceneObject* owner, const Component* component, const FieldContext& context,
                              std::string& problem);

}  // namespace field_json

// Always false, yet dependent on the template argument, so the assertions below fire when an
// unsupported type is actually used and not when this header is merely parsed.
template <class>
inline constexpr bool kUnsupportedFieldType = false;

// The fallback for types that no specialization below matches.
template <class V>
struct FieldTraits {
    static_assert(kUnsupportedFieldType<V>, "this member type cannot be a registered field");
};

// Raw pointers get their own case just for a more helpful message than the general one.
template <class X>
struct FieldTraits<X*> {
    static_assert(kUnsupportedFieldType<X>,
                  "a plain pointer cannot tell that its target was destroyed; hold a host::Ref<T> instead");
};

// Value fields copy as they are; only references look at the context.
template <class V>
struct ValueFieldTraits {
    // The context parameter is unused but keeps the signature the same as for references, so
    // lists, records and ForAccessors can call Copy on any element type.
    static V Copy(const V& value, const FieldContext&) { return value; }
};

template <>
struct FieldTraits<bool> : ValueFieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static std::optional<bool> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        return json::ToBool(j, problem);
    }
    static nlohmann::json ToJson(bool value, const FieldContext&, std::string&) { return value; }
};

// C++ counts bool as an integral type, so it is excluded here and handled by its own
// specialization above.
template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct FieldTraits<V> : ValueFieldTraits<V> {
    // Only the size decides: an 8-, 16- or 32-bit type, signed or not, is reported as Int32. The
    // JSON conversion still asks for V itself.
    static constexpr FieldKind kind = sizeof(V) <= 4 ? FieldKind::Int32 : FieldKind::Int64;
    static std::optional<V> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        // A template written by hand may say 3.0 for 3.
        return json::ToInteger<V>(j, problem, json::Integers::WholeFloats);
    }
    static nlohmann::json ToJson(V value, const FieldContext&, std::string&) { return value; }
};

template <class V>
requires std::is_floating_point_v<V>
struct FieldTraits<V> : ValueFieldTraits<V> {
    // Anything but float is labelled Double, and ToJson converts it to double to match.
    static constexpr FieldKind kind = std::is_same_v<V, float> ? FieldKind::Float : FieldKind::Double;
    static std::optional<V> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        return json::ToNumber<V>(j, problem);
    }
    static nlohmann::json ToJson(V value, const FieldContext&, std::string&) {
        // Floats take the detour through FloatValue to get a short decimal; a double is already
        // what the JSON library stores.
        if constexpr (std::is_same_v<V, float>)
            return field_json::FloatValue(value);
        else
            return static_cast<double>(value);
    }
};

template <class V>
requires std::is_enum_v<V>
struct FieldTraits<V> : ValueFieldTraits<V> {
    using Underlying = std::underlying_type_t<V>;
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::optional<V> FromJson(const nlohmann::json& j, const FieldContext& context, std::string& problem) {
        // Reading goes through the underlying type and so inherits its rules, including 3.0 being
        // accepted for 3 on integer enums. The number is not compared with the named enumerators.
        auto n = FieldTraits<Underlying>::FromJson(j, context, problem);
        if (!n) return std::nullopt;
        return static_cast<V>(*n);
    }
    static nlohmann::json ToJson(V value, const FieldContext&, std::string&) {
        // Written as a number and not as a name, so renumbering an enum changes what existing
        // saved files mean.
        return static_cast<std::int64_t>(static_cast<Underlying>(value));
    }
};

template <>
struct FieldTraits<std::string> : ValueFieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::optional<std::string> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        return json::ToString(j, problem);
    }
    static nlohmann::json ToJson(const std::string& value, const FieldContext&, std::string&) { return value; }
};

template <>
struct FieldTraits<Vec2> : ValueFieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static std::optional<Vec2> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        std::array<float, 2> f{};
        // The numbers are used only after the conversion has succeeded, so a bad array never
        // yields a partly filled vector. Vec3, Vec4 and Quaternion follow the same pattern.
        if (!json::ToFloats(j, f, problem)) return std::nullopt;
        return Vec2{f[0], f[1]};
    }
    static nlohmann::json ToJson(Vec2 v, const FieldContext&, std::string&) {
        return field_json::FloatArray({v.x, v.y});
    }
};

template <>
struct FieldTraits<Vec3> : ValueFieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static std::optional<Vec3> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        std::array<float, 3> f{};
        if (!json::ToFloats(j, f, problem)) return std::nullopt;
        return Vec3{f[0], f[1], f[2]};
    }
    static nlohmann::json ToJson(Vec3 v, const FieldContext&, std::string&) {
        return field_json::FloatArray({v.x, v.y, v.z});
    }
};

template <>
struct FieldTraits<Vec4> : ValueFieldTraits<Vec4> {
    static constexpr FieldKind kind = FieldKind::Vec4;
    static std::optional<Vec4> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        std::array<float, 4> f{};
        if (!json::ToFloats(j, f, problem)) return std::nullopt;
        return Vec4{f[0], f[1], f[2], f[3]};
    }
    static nlohmann::json ToJson(Vec4 v, const FieldContext&, std::string&) {
        return field_json::FloatArray({v.x, v.y, v.z, v.w});
    }
};

template <>
struct FieldTraits<Quaternion> : ValueFieldTraits<Quaternion> {
    static constexpr FieldKind kind = FieldKind::Quaternion;
    static std::optional<Quaternion> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        std::array<float, 4> f{};
        if (!json::ToFloats(j, f, problem)) return std::nullopt;
        // The order is x, y, z, w on both sides, so the identity rotation is [0, 0, 0, 1]. The
        // numbers are passed on without being normalised here.
        return Quaternion{f[0], f[1], f[2], f[3]};
    }
    static nlohmann::json ToJson(Quaternion q, const FieldContext&, std::string&) {
        return field_json::FloatArray({q.x, q.y, q.z, q.w});
    }
};

template <>
struct FieldTraits<Color> : ValueFieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static std::optional<Color> FromJson(const nlohmann::json& j, const FieldContext&, std::string& problem) {
        return field_json::ReadColor(j, problem);
    }
    static nlohmann::json ToJson(Color c, const FieldContext&, std::string&) {
        // Alpha is written even when it was left out on reading: [1, 0, 0] comes back as [1, 0, 0,
        // 1].
        return field_json::FloatArray({c.r, c.g, c.b, c.a});
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    using Element = FieldTraits<E>;
    static constexpr FieldKind kind = FieldKind::List;
    // ForAccessors tests for this member to decide whether a field has an element kind, so other
    // traits must not define one by accident. For a list of lists it is List.
    static constexpr FieldKind elementKind = Element::kind;

    // One element that does not fit rejects the whole list: half a list is rarely what was meant.
    static std::optional<std::vector<E>> FromJson(const nlohmann::json& j, const FieldContext& context,
                                                  std::string& problem) {
        if (!j.is_array()) {
            problem = json::Expected("an array");
            return std::nullopt;
        }
        std::vector<E> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto element = Element::FromJson(j[i], context, problem);
            if (!element) {
                // Each level puts its own position in front, so a bad member x in the second
                // record of a list reads "[1]: x: ...".
                problem = "[" + std::to_string(i) + "]: " + problem;
                return std::nullopt;
            }
            out.push_back(std::move(*element));
        }
        return out;
    }
    // An element that cannot be written keeps its slot as null, so later elements do not shift. If
    // several fail, `problem` holds the message of the last one.
    static nlohmann::json ToJson(const std::vector<E>& values, const FieldContext& context, std::string& problem) {
        auto out = nlohmann::json::array();
        for (const auto& v : values) out.push_back(Element::ToJson(v, context, problem));
        return out;
    }
    // Elements are copied one by one since they may be references that need redirecting. A
    // reference to a destroyed target becomes an empty entry, so the length stays the same.
    static std::vector<E> Copy(const std::vector<E>& values, const FieldContext& context) {
        std::vector<E> out;
        out.reserve(values.size());
        for (const auto& v : values) out.push_back(Element::Copy(v, context));
        return out;
    }
};

// Handles a struct that lists its members in RecordFields(), each entry giving a JSON name and a
// member pointer. The folds below visit that list, so a member added there is read, written and
// copied without further changes here.
template <RecordType R>
struct FieldTraits<R> {
    static constexpr FieldKind kind = FieldKind::Record;

    // Members not written keep their defaults; an unknown key is refused, so a
    // misspelt member is not silently lost.
    static std::optional<R> FromJson(const nlohmann::json& j, const FieldContext& context, std::string& problem) {
        if (!j.is_object()) {
            problem = json::Expected("an object");
            return std::nullopt;
        }
        // Keys are checked before any member is read, so an unknown key is the error reported even
        // if another member is also malformed.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!Names(it.key())) {
                problem = "unknown member '" + it.key() + "'";
                return std::nullopt;
            }
        R out{};
        bool ok = true;
        // `ok && ...` stops reading at the first failure, which keeps that member's message in
        // `problem` from being overwritten by a later one.
        std::apply([&](const auto&... field) { ((ok = ok && ReadMember(out, field, j, context, problem)), ...); },
                   R::RecordFields());
        if (!ok) return std::nullopt;
        return out;
    }
    static nlohmann::json ToJson(const R& value, const FieldContext& context, std::string& problem) {
        auto out = nlohmann::json::object();
        std::apply(
            [&](const auto&... field) {
                ((out[field.name] = MemberTraits<decltype(field)>::ToJson(value.*field.member, context, problem)), ...);
            },
            R::RecordFields());
        return out;
    }
    static R Copy(const R& value, const FieldContext& context) {
        // Starting from the whole value carries over members that RecordFields() does not list;
        // the listed ones are then assigned again through their own traits, so references inside
        // are redirected.
        R out = value;
        std::apply(
            [&](const auto&... field) {
                ((out.*field.member = MemberTraits<decltype(field)>::Copy(value.*field.member, context)), ...);
            },
            R::RecordFields());
        return out;
    }

private:
    // Works out a member's type from its pointer: for a `float R::*` the expression has type
    // float&, and stripping the reference selects FieldTraits<float>.
    template <class F>
    using MemberTraits = FieldTraits<std::remove_cvref_t<decltype(std::declval<R&>().*(std::declval<F>().member))>>;

    // For a record with no listed fields the fold is false, so any key is refused and just {} is
    // accepted.
    static bool Names(const std::string& key) {
        return std::apply([&](const auto&... field) { return ((key == field.name) || ...); }, R::RecordFields());
    }
    template <class F>
    static bool ReadMember(R& out, const F& field, const nlohmann::json& j, const FieldContext& context,
                           std::string& problem) {
        auto it = j.find(field.name);
        // A missing key counts as success and leaves the default from `R out{}` in place.
        if (it == j.end()) return true;
        auto value = MemberTraits<const F&>::FromJson(*it, context, problem);
        if (!value) {
            problem = std::string(field.name) + ": " + problem;
            return false;
        }
        out.*field.member = std::move(*value);
        return true;
    }
};

// References to scene objects and to components share this code; kToObject chooses between them at
// compile time.
template <class X>
struct FieldTraits<Ref<X>> {
    static_assert(std::is_same_v<X, SceneObject> || std::is_base_of_v<Component, X>,
                  "reference fields point at scene objects or components");
    static constexpr bool kToObject = std::is_same_v<X, SceneObject>;
    static constexpr FieldKind kind = kToObject ? FieldKind::ObjectRef : FieldKind::ComponentRef;

    static std::optional<Ref<X>> FromJson(const nlohmann::json& j, const FieldContext& context, std::string& problem) {
        auto spec = field_json::ReadReference(j, problem);
        if (!spec) return std::nullopt;
        // An empty Ref here is a successful read of null, distinct from the nullopt returned when
        // a path or component is not found.
        if (spec->none) return Ref<X>{};
        SceneObject* owner = field_json::ResolveOwner(*spec, context, problem);
        if (!owner) return std::nullopt;
        if constexpr (kToObject) {
            return Ref<X>(owner);
        } else {
            X* found = FindOn(*owner, *spec);
            if (!found) {
                std::string which = spec->component.empty() ? "component" : "component '" + spec->component + "'";
                problem =
                    "no " + which + " #" + std::to_string(spec->index) + " of the field's type on '" + spec->path + "'";
                return std::nullopt;
            }
            return Ref<X>(found);
        }
    }

    static nlohmann::json ToJson(const Ref<X>& value, const FieldContext& context, std::string& problem) {
        // A target that is gone gives null here, so it is saved as null without a problem being
        // reported.
        X* target = value.get();
        if constexpr (kToObject)
            return field_json::WriteReference(target, nullptr, context, problem);
        else
            return field_json::WriteReference(target ? &target->sceneObject() : nullptr, target, context, problem);
    }

    // A destroyed target copies as no reference; one inside the cloned subtree becomes its copy.
    static Ref<X> Copy(const Ref<X>& value, const FieldContext& context) {
        X* target = value.get();
        if (!target) return {};
        // The copy map stores plain Object pointers, so the type has to be recovered by a cast.
        // CopyOf returns the target itself when it is not in the map, which keeps references out
        // of the subtree unchanged.
        return Ref<X>(dynamic_cast<X*>(context.CopyOf(target)));
    }

private:
    // With a name, the component is found by its registered type and then cast, giving null if
    // that type does not fit the field. Without one, the index picks among the components of type
    // X, and an index past the end gives null. FromJson turns either null into an error message.
    static X* FindOn(const SceneObject& owner, const field_json::ReferenceSpec& spec) {
        if (!spec.component.empty())
            return dynamic_cast<X*>(FieldContext::FindComponent(owner, spec.component, spec.index));
        auto candidates = owner.GetComponents<X>();
        // The cast relies on ReadReference having refused negative numbers.
        auto index = static_cast<std::size_t>(spec.index);
        return index < candidates.size() ? candidates[index] : nullptr;
    }
};

}  // namespace host

}  // namespace resident

#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/json/JsonMember.h"
#include "host/json/JsonValue.h"

namespace resident {

namespace host::json {

enum class Null {
    Invalid,  // null is a value of the wrong type
    Missing,  // a null member reads as if it were absent
    // null reads as the field's empty value: text "", an empty list or map, none;
    // for a number or a boolean it is a value of the wrong type
    Empty,
};

// What a document's readers accept. Each format keeps the rules it has always
// had; nothing here widens one.
struct Rules {
    Keys keys = Keys::Exact;
    Null null = Null::Invalid;
    Integers integers = Integers::Strict;
};

class Reader;

// How a C++ type is read from a JSON value; specialised below for the types
// the system's formats use. Any other type does not compile.
template <class T>
struct Convert;

// One value of a JSON document with its path in the document ("bundles[2].size"),
// read under the document's rules. Every fault throws InvalidDataError
// "<document>: <path>: <problem>" with the texts of JsonValue.h.
//
// A reader points into the JSON it was made from, which must outlive it.
class Reader {
public:
    Reader(const nlohmann::json& value, std::string_view document, Rules rules = {});
    Reader(nlohmann::json&&, std::string_view, Rules = {}) = delete;

    const nlohmann::json& value() const { return *value_; }
    const std::string& path() const { return path_; }
    const std::string& document() const { return context_->document; }
    const Rules& rules() const { return context_->rules; }

    [[noreturn]] void Fail(std::string_view problem) const;

    template <class T>
    T As() const {
        return Convert<T>::From(*this);
    }

    // Members of an object; each of these fails when the value is not one.
    // Under Null::Missing a null member counts as absent.
    const nlohmann::json* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    Reader At(std::string_view name) const;  // fails when the member is absent
    std::optional<Reader> Member(std::string_view name) const;
    std::vector<std::pair<std::string, Reader>> Members() const;

    template <class T>
    T Get(std::string_view name) const {
        return At(name).As<T>();
    }
    // Leaves `field` as it was when the member is absent.
    template <class T>
    bool Read(std::string_view name, T& field) const {
        auto member = Member(name);
        if (!member) return false;
        field = member->As<T>();
        return true;
    }

    // Elements of an array; fails when the value is not one.
    std::vector<Reader> Items() const;

    const nlohmann::json& Object() const;
    const nlohmann::json& Array() const;

    // Converts with a conversion of JsonValue.h's shape (value, problem) -> optional.
    template <class Conversion>
    auto With(Conversion&& conversion) const {
        std::string problem;
        auto converted = conversion(*value_, problem);
        if (!converted) Fail(problem);
        return std::move(*converted);
    }

private:
    struct Context {
        std::string document;
        Rules rules;
    };

    Reader(const nlohmann::json& value, std::shared_ptr<const Context> context, std::string path);
    Reader Child(const nlohmann::json& value, std::string_view name) const;
    Reader Element(const nlohmann::json& value, std::size_t index) const;

    const nlohmann::json* value_;
    std::shared_ptr<const Context> context_;
    std::string path_;
};

template <>
struct Convert<bool> {
    static bool From(const Reader& r) { return r.With(ToBool); }
};

template <>
struct Convert<std::string> {
    static std::string From(const Reader& r) {
        if (r.value().is_null() && r.rules().null == Null::Empty) return {};
        return r.With(ToString);
    }
};

template <JsonInteger I>
struct Convert<I> {
    static I From(const Reader& r) {
        return r.With([&r](const nlohmann::json& value, std::string& problem) {
            return ToInteger<I>(value, problem, r.rules().integers);
        });
    }
};

template <std::floating_point F>
struct Convert<F> {
    static F From(const Reader& r) { return r.With(ToNumber<F>); }
};

template <std::size_t N>
struct Convert<std::array<float, N>> {
    static std::array<float, N> From(const Reader& r) {
        std::array<float, N> out{};
        std::string problem;
        if (!ToFloats(r.value(), out, problem)) r.Fail(problem);
        return out;
    }
};

template <class X>
struct Convert<std::optional<X>> {
    static std::optional<X> From(const Reader& r) {
        if (r.value().is_null()) return std::nullopt;
        return r.As<X>();
    }
};

template <class X, class A>
struct Convert<std::vector<X, A>> {
    static std::vector<X, A> From(const Reader& r) {
        std::vector<X, A> out;
        if (r.value().is_null() && r.rules().null == Null::Empty) return out;
        for (const Reader& item : r.Items()) out.push_back(item.As<X>());
        return out;
    }
};

template <class X, class C, class A>
struct Convert<std::map<std::string, X, C, A>> {
    static std::map<std::string, X, C, A> From(const Reader& r) {
        std::map<std::string, X, C, A> out;
        if (r.value().is_null() && r.rules().null == Null::Empty) return out;
        for (const auto& [name, member] : r.Members()) out.insert_or_assign(name, member.template As<X>());
        return out;
    }
};

// A shared value is never none: under Null::Empty a null member gives an empty one.
template <class X>
struct Convert<std::shared_ptr<X>> {
    static std::shared_ptr<X> From(const Reader& r) { return std::make_shared<X>(r.As<X>()); }
};

}  // namespace host::json

}  // namespace resident

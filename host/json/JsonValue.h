#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace resident {

// Conversions of one JSON value to a C++ value, and the texts that say why a
// value does not fit. Every reader of the system words its faults with these,
// so the same fault reads the same in every log and exception.
namespace host::json {

// "expected " + what ("expected a string", "expected an array of 3 numbers").
std::string Expected(std::string_view what);
// missing "name"
std::string Missing(std::string_view name);
// "integer 3000000000 is out of range"
std::string OutOfRange(std::string_view kind, std::string_view number);
// A path as faults show it: the top level reads "(root)".
std::string ShownPath(std::string_view path);
// "<document>: <path>: <problem>"
std::string Located(std::string_view document, std::string_view path, std::string_view problem);

enum class Integers {
    Strict,       // integer literals only
    WholeFloats,  // also numbers written with a point or exponent that have no fraction (3.0, 1e2)
};

// Each conversion returns nothing and says why in `problem` when the value does not fit.
std::optional<bool> ToBool(const nlohmann::json& value, std::string& problem);
std::optional<std::string> ToString(const nlohmann::json& value, std::string& problem);
std::optional<std::int64_t> ToInt64(const nlohmann::json& value, std::string& problem,
                                    Integers integers = Integers::Strict);
std::optional<double> ToDouble(const nlohmann::json& value, std::string& problem);
// An array of exactly out.size() numbers, each in float range.
bool ToFloats(const nlohmann::json& value, std::span<float> out, std::string& problem);

// A string as it stands, any other value as its JSON text.
std::string TextOf(const nlohmann::json& value);

// Character types are left out: std::in_range does not take them; read them
// as the unsigned integer of their width.
template <class I>
concept JsonInteger =
    std::integral<I> && !std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t> &&
    !std::same_as<I, char16_t> && !std::same_as<I, char32_t> && !std::same_as<I, wchar_t>;

template <JsonInteger I>
std::optional<I> ToInteger(const nlohmann::json& value, std::string& problem, Integers integers = Integers::Strict) {
    auto wide = ToInt64(value, problem, integers);
    if (!wide) return std::nullopt;
    if (!std::in_range<I>(*wide)) {
        problem = OutOfRange("integer", std::to_string(*wide));
        return std::nullopt;
    }
    return static_cast<I>(*wide);
}

// A number that does not fit F (beyond its largest finite value) is refused,
// not turned into an infinity.
template <std::floating_point F>
std::optional<F> ToNumber(const nlohmann::json& value, std::string& problem) {
    auto wide = ToDouble(value, problem);
    if (!wide) return std::nullopt;
    if (std::fabs(*wide) > static_cast<double>(std::numeric_limits<F>::max())) {
        problem = OutOfRange("number", value.dump());
        return std::nullopt;
    }
    return static_cast<F>(*wide);
}

// Writes none as JSON null.
template <class Json = nlohmann::ordered_json, class T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace host::json

}  // namespace resident

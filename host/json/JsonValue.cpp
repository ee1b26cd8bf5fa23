#include "host/json/JsonValue.h"

namespace resident::host::json {

std::string Expected(std::string_view what) {
    return std::string("expected ").append(what);
}

std::string Missing(std::string_view name) {
    return std::string("missing \"").append(name).append("\"");
}

std::string OutOfRange(std::string_view kind, std::string_view number) {
    return std::string(kind).append(" ").append(number).append(" is out of range");
}

std::string ShownPath(std::string_view path) {
    return path.empty() ? "(root)" : std::string(path);
}

std::string Located(std::string_view document, std::string_view path, std::string_view problem) {
    return std::string(document).append(": ").append(ShownPath(path)).append(": ").append(problem);
}

std::optional<bool> ToBool(const nlohmann::json& value, std::string& problem) {
    if (value.is_boolean()) return value.get<bool>();
    problem = Expected("true or false");
    return std::nullopt;
}

std::optional<std::string> ToString(const nlohmann::json& value, std::string& problem) {
    if (value.is_string()) return value.get<std::string>();
    problem = Expected("a string");
    return std::nullopt;
}

std::optional<std::int64_t> ToInt64(const nlohmann::json& value, std::string& problem, Integers integers) {
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (std::in_range<std::int64_t>(u)) return static_cast<std::int64_t>(u);
        problem = OutOfRange("integer", std::to_string(u));
        return std::nullopt;
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float() && integers == Integers::WholeFloats) {
        double d = value.get<double>();
        // 2^63 is exactly representable, so the bounds are exact in double.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(d) && std::trunc(d) == d && d >= -limit && d < limit) return static_cast<std::int64_t>(d);
    }
    problem = Expected("an integer");
    return std::nullopt;
}

std::optional<double> ToDouble(const nlohmann::json& value, std::string& problem) {
    if (!value.is_number()) {
        problem = Expected("a number");
        return std::nullopt;
    }
    double d = value.get<double>();
    if (!std::isfinite(d)) {
        // Only values built in code get here: the parser refuses numbers beyond double.
        problem = OutOfRange("number", std::to_string(d));
        return std::nullopt;
    }
    return d;
}

std::string TextOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool ToFloats(const nlohmann::json& value, std::span<float> out, std::string& problem) {
    bool fits = value.is_array() && value.size() == out.size();
    for (std::size_t i = 0; fits && i < out.size(); ++i) {
        auto number = ToNumber<float>(value[i], problem);
        fits = number.has_value();
        if (fits) out[i] = *number;
    }
    if (!fits) problem = Expected("an array of " + std::to_string(out.size()) + " numbers");
    return fits;
}

}  // namespace resident::host::json

#include "host/object/FieldTraits.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace resident::host::field_json {

using nlohmann::json;

std::optional<bool> ReadBool(const json& j, std::string& problem) {
    if (j.is_boolean()) return j.get<bool>();
    problem = "expected true or false";
    return std::nullopt;
}

std::optional<std::int64_t> ReadInteger(const json& j, std::string& problem) {
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (std::in_range<std::int64_t>(u)) return static_cast<std::int64_t>(u);
        problem = "integer " + std::to_string(u) + " is out of range";
        return std::nullopt;
    }
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number_float()) {
        double d = j.get<double>();
        // 2^63 is exactly representable, so the bounds are exact in double.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(d) && std::trunc(d) == d && d >= -limit && d < limit)
            return static_cast<std::int64_t>(d);
    }
    problem = "expected an integer";
    return std::nullopt;
}

std::optional<double> ReadNumber(const json& j, std::string& problem) {
    if (j.is_number()) return j.get<double>();
    problem = "expected a number";
    return std::nullopt;
}

std::optional<std::string> ReadString(const json& j, std::string& problem) {
    if (j.is_string()) return j.get<std::string>();
    problem = "expected a string";
    return std::nullopt;
}

bool ReadFloats(const json& j, std::span<float> out, std::string& problem) {
    bool fits = j.is_array() && j.size() == out.size();
    for (std::size_t i = 0; fits && i < out.size(); ++i) {
        fits = j[i].is_number();
        if (fits) out[i] = j[i].get<float>();
    }
    if (!fits) problem = "expected an array of " + std::to_string(out.size()) + " numbers";
    return fits;
}

namespace {

std::optional<Color> ColorFromObject(const json& j) {
    float channels[4] = {0, 0, 0, 1};
    const char* names[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) {
            if (i < 3) return std::nullopt;  // alpha alone may be left out
            continue;
        }
        if (!it->is_number()) return std::nullopt;
        channels[i] = it->get<float>();
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> ColorFromArray(const json& j) {
    if (j.size() != 3 && j.size() != 4) return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        channels[i] = j[i].get<float>();
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

std::optional<Color> ReadColor(const json& j, std::string& problem) {
    std::optional<Color> color;
    if (j.is_object()) color = ColorFromObject(j);
    if (j.is_array()) color = ColorFromArray(j);
    if (!color) problem = R"(expected [r, g, b, a] or {"r", "g", "b", "a"})";
    return color;
}

json FloatValue(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}

json FloatArray(std::initializer_list<float> values) {
    auto out = json::array();
    for (float v : values) out.push_back(FloatValue(v));
    return out;
}

std::optional<ReferenceSpec> ReadReference(const json& j, std::string& problem) {
    if (j.is_null()) return ReferenceSpec{};
    auto fail = [&problem]() -> std::optional<ReferenceSpec> {
        problem = R"(expected null or {"ref": "path"} with optional "component" and "index")";
        return std::nullopt;
    };
    if (!j.is_object()) return fail();
    auto path = j.find("ref");
    if (path == j.end() || !path->is_string()) return fail();
    ReferenceSpec spec{.none = false, .path = path->get<std::string>()};
    if (auto component = j.find("component"); component != j.end()) {
        if (!component->is_string()) return fail();
        spec.component = component->get<std::string>();
    }
    if (auto index = j.find("index"); index != j.end()) {
        if (!index->is_number_integer() || index->get<std::int64_t>() < 0 ||
            index->get<std::int64_t>() > std::numeric_limits<int>::max())
            return fail();
        spec.index = index->get<int>();
    }
    return spec;
}

SceneObject* ResolveOwner(const ReferenceSpec& spec, const FieldContext& context,
                          std::string& problem) {
    SceneObject* owner = context.Resolve(spec.path);
    if (!owner) problem = "no object at path '" + spec.path + "' in the template";
    return owner;
}

json WriteReference(const SceneObject* owner, const Component* component,
                    const FieldContext& context, std::string& problem) {
    if (!owner) return nullptr;
    auto path = context.PathOf(*owner);
    if (!path) {
        problem = "'" + owner->name() + "' lies outside the saved tree; saved as null";
        return nullptr;
    }
    json out = {{"ref", *path}};
    if (!component) return out;
    std::string_view type = FieldContext::RegisteredName(*component);
    if (type.empty()) {
        problem = "the referenced component's type is not registered; saved as null";
        return nullptr;
    }
    out["component"] = std::string(type);
    if (int index = FieldContext::IndexAmongSameType(*component); index > 0) out["index"] = index;
    return out;
}

}  // namespace resident::host::field_json

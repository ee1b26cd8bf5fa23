/*
 * Converts the JSON shapes that need more than a plain value conversion: colors, floats and
 * references. Colors are tried as an object or an array, floats are rounded to short decimals, and
 * references pass through a ReferenceSpec that ResolveOwner turns into a scene object.
 * WriteReference goes the other way, from a live target to a path with an optional component name
 * and index.
 */
#include "host/object/FieldTraits.h"

#include <charconv>
#include <cmath>

#include "host/json/JsonMember.h"

namespace resident::host::field_json {

namespace {

// The channels start as opaque black, so {"r": 1, "g": 0.5, "b": 0} gives (1, 0.5, 0, 1). An alpha
// that is present but not a number still rejects the color.
std::optional<Color> ColorFromObject(const nlohmann::json& j) {
    float channels[4] = {0, 0, 0, 1};
    const char* names[4] = {"r", "g", "b", "a"};
    std::string ignored;
    for (int i = 0; i < 4; ++i) {
        const nlohmann::json* channel = json::FindMember(j, names[i], json::Keys::Exact);
        if (!channel) {
            if (i < 3) return std::nullopt;  // alpha alone may be left out
            continue;
        }
        auto value = json::ToNumber<float>(*channel, ignored);
        if (!value) return std::nullopt;
        channels[i] = *value;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> ColorFromArray(const nlohmann::json& j) {
    // This check also keeps the loop inside the four-element array; with three entries alpha stays
    // 1.
    if (j.size() != 3 && j.size() != 4) return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    std::string ignored;
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto value = json::ToNumber<float>(j[i], ignored);
        if (!value) return std::nullopt;
        channels[i] = *value;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

std::optional<Color> ReadColor(const nlohmann::json& j, std::string& problem) {
    std::optional<Color> color;
    if (j.is_object()) color = ColorFromObject(j);
    if (j.is_array()) color = ColorFromArray(j);
    // One message covers each way of failing, which is why the helpers discard the detailed number
    // errors.
    if (!color) problem = R"(expected [r, g, b, a] or {"r", "g", "b", "a"})";
    return color;
}

// Widening 0.1f directly would give 0.10000000149; instead its shortest text "0.1" is parsed again
// as a double. Infinities and NaN skip the text step.
nlohmann::json FloatValue(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}

nlohmann::json FloatArray(std::initializer_list<float> values) {
    auto out = nlohmann::json::array();
    for (float v : values) out.push_back(FloatValue(v));
    return out;
}

std::optional<ReferenceSpec> ReadReference(const nlohmann::json& j, std::string& problem) {
    // A null is a valid answer meaning no target, unlike the empty optional, which means the JSON
    // was wrong.
    if (j.is_null()) return ReferenceSpec{};
    auto fail = [&problem]() -> std::optional<ReferenceSpec> {
        problem = json::Expected(R"(null or {"ref": "path"} with optional "component" and "index")");
        return std::nullopt;
    };
    std::string ignored;
    const nlohmann::json* path = json::FindMember(j, "ref", json::Keys::Exact);
    auto pathText = path ? json::ToString(*path, ignored) : std::nullopt;
    if (!pathText) return fail();
    ReferenceSpec spec{.none = false, .path = std::move(*pathText)};
    if (const nlohmann::json* component = json::FindMember(j, "component", json::Keys::Exact)) {
        auto name = json::ToString(*component, ignored);
        if (!name) return fail();
        spec.component = std::move(*name);
    }
    if (const nlohmann::json* index = json::FindMember(j, "index", json::Keys::Exact)) {
        auto n = json::ToInteger<int>(*index, ignored);
        // A negative index is refused here because the lookup later converts it to an unsigned
        // type.
        if (!n || *n < 0) return fail();
        spec.index = *n;
    }
    return spec;
}

SceneObject* ResolveOwner(const ReferenceSpec& spec, const FieldContext& context, std::string& problem) {
    SceneObject* owner = context.Resolve(spec.path);
    if (!owner) problem = "no object at path '" + spec.path + "' in the template";
    return owner;
}

// A null result has two meanings: with `problem` untouched there was no target, with `problem` set
// the target could not be expressed.
nlohmann::json WriteReference(const SceneObject* owner, const Component* component, const FieldContext& context,
                              std::string& problem) {
    if (!owner) return nullptr;
    auto path = context.PathOf(*owner);
    if (!path) {
        problem = "'" + owner->name() + "' lies outside the saved tree; saved as null";
        return nullptr;
    }
    nlohmann::json out = {{"ref", *path}};
    if (!component) return out;
    std::string_view type = FieldContext::RegisteredName(*component);
    if (type.empty()) {
        problem = "the referenced component's type is not registered; saved as null";
        return nullptr;
    }
    out["component"] = std::string(type);
    // Index 0 is left out because ReferenceSpec defaults to it; the second component of a type is
    // written with "index": 1.
    if (int index = FieldContext::IndexAmongSameType(*component); index > 0) out["index"] = index;
    return out;
}

}  // namespace resident::host::field_json

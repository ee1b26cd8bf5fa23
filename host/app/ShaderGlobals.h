#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/math/Color.h"
#include "host/math/Vector.h"

namespace resident::host {

// Shader properties set once for every material (wind, fog colour, time of
// day...). They are stored here, for the running engine, and the graphics
// layer uploads them when it draws. Colours and vectors share one table, as both reach the
// shaders as four floats: a colour set under a name reads back as a vector.
class ShaderGlobals {
public:
    static void SetFloat(std::string_view name, float value);
    static void SetVector(std::string_view name, Vec4 value);
    static void SetColor(std::string_view name, Color value);

    static float GetFloat(std::string_view name, float defaultValue = 0.0f);
    static Vec4 GetVector(std::string_view name, Vec4 defaultValue = {});
    static Color GetColor(std::string_view name, Color defaultValue = Color::clear());

    static bool HasFloat(std::string_view name);
    static bool HasVector(std::string_view name);
    static bool HasColor(std::string_view name) { return HasVector(name); }

    using FloatTable = std::map<std::string, float, std::less<>>;
    using VectorTable = std::map<std::string, Vec4, std::less<>>;
    static const FloatTable& floats();
    static const VectorTable& vectors();

    // Grows with every change, so the graphics layer uploads only after one.
    static std::uint64_t revision();

    static void Clear();
};

}  // namespace resident::host

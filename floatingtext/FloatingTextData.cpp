#include "floatingtext/FloatingTextData.h"

#include <cmath>

namespace resident::Game::FloatingText {
namespace {
std::uint32_t Channel(float c) {
    if (!std::isfinite(c)) return 0;
    // Clamp before converting: out-of-range floats do not convert to integers safely.
    float v = std::trunc(c * 255.0f + 0.5f);
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<std::uint32_t>(v);
}
}  // namespace

std::uint32_t FloatingTextData::PackColor(host::Color color) {
    return Channel(color.r) << 24 | Channel(color.g) << 16 | Channel(color.b) << 8 | Channel(color.a);
}

host::Color FloatingTextData::UnpackColor(std::uint32_t packed) {
    return {static_cast<float>((packed >> 24) & 0xFF) / 255.0f, static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 8) & 0xFF) / 255.0f, static_cast<float>(packed & 0xFF) / 255.0f};
}

}  // namespace resident::Game::FloatingText

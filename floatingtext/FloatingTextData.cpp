#include "floatingtext/FloatingTextData.h"

#include <cmath>

namespace resident::Game::FloatingText {
namespace {
// Without branches, so that the compiler can keep the four channels in one
// register: the sum is rounded in single precision as written, clamped before
// converting (out-of-range floats do not convert to integers safely; NaN fails
// both comparisons and clamps to 0), and a non-finite channel counts as 0.
inline std::uint32_t Channel(float c) {
    float v = c * 255.0f + 0.5f;
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    const auto channel = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    return std::isfinite(c) ? channel : 0u;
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

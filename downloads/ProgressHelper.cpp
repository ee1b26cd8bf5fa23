#include "downloads/ProgressHelper.h"

#include <cmath>
#include <limits>

namespace resident::Game {
namespace {

// Truncation toward zero as the x86 conversion does it: NaN, infinities and
// values out of range all give the smallest 32-bit integer.
std::int32_t TruncateToInt32(float value) {
    constexpr float kLimit = 2147483648.0f;
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

void ProgressHelper::Remap(float currentProgress, std::int32_t current, std::int32_t total, std::int32_t targetMin,
                           std::int32_t targetMax, std::int32_t targetTotal, const ProgressDelegate& targetDelegate) {
    if (!targetDelegate) return;
    // The span wraps like the 32-bit subtraction it stands for.
    auto span =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(targetMax) - static_cast<std::uint32_t>(targetMin));
    float v = static_cast<float>(current) / static_cast<float>(total) * static_cast<float>(span) +
              static_cast<float>(targetMin);
    std::int32_t mapped = TruncateToInt32(v);
    if (mapped < targetMin)
        mapped = targetMin;
    else if (mapped > targetMax)
        mapped = targetMax;
    targetDelegate(mapped, currentProgress, targetTotal);
}

}  // namespace resident::Game

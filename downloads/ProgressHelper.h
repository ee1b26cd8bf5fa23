#pragma once

#include <cstdint>
#include <functional>

namespace resident::Game {

using ProgressDelegate = std::function<void(std::int32_t current, float stepProgress, std::int32_t total)>;

class ProgressHelper {
public:
    // Maps step `current` of `total` onto [targetMin, targetMax] and reports it
    // with the step's own progress and `targetTotal`.
    static void Remap(float currentProgress, std::int32_t current, std::int32_t total, std::int32_t targetMin,
                      std::int32_t targetMax, std::int32_t targetTotal, const ProgressDelegate& targetDelegate);
};

}  // namespace resident::Game

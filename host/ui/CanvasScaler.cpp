/*
 * Computes a canvas scale from the screen size and the chosen scale mode. For a reference of
 * 800x600 and a screen of 1600x600 the ratios are 2 and 1, so Expand gives 1, Shrink gives 2 and
 * an even match gives about 1.41.
 */
#include "host/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace resident::host {

float CanvasScaler::ComputeScaleFactor(Vec2 screenSize) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Empty sizes would divide by zero or take the logarithm of zero, so they give a neutral
    // scale.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1;
    float wide = screenSize.x / referenceResolution.x;
    float high = screenSize.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(wide, high);
        case ScreenMatchMode::Shrink:
            return std::max(wide, high);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space treats halving and doubling alike.
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Ratios 2 and 0.5 at an even match cancel out to 1, where a linear blend would give 1.25.
    float log = std::log2(wide) * (1 - t) + std::log2(high) * t;
    return std::pow(2.0f, log);
}

}  // namespace resident::host

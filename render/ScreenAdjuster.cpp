/*
 * Lets adjusting components react to a changed screen by polling it each frame. Update compares
 * size and layout version with the remembered values and calls the subclass's Apply only on a
 * difference.
 */
#include "render/ScreenAdjuster.h"

#include <algorithm>
#include <cmath>

#include "render/AdjustConst.h"
#include "render/NotchHelper.h"

namespace resident {
namespace {
// A relative tolerance of one millionth: sizes in pixels compare exactly.
bool Same(float a, float b) {
    // At 1080 the tolerance is about 0.001, so 1081 counts as a change.
    return std::abs(a - b) <= 1e-6f * std::max(std::abs(a), std::abs(b));
}
}  // namespace

float ScreenAdjuster::PixelsToUnits() {
    return AdjustConst::ExpectedWidth / AdjustConst::ScreenWidth();
}

float ScreenAdjuster::ReferenceWidth() {
    return AdjustConst::ExpectedHeight / AdjustConst::ScreenHeight() * AdjustConst::ScreenWidth();
}

bool ScreenAdjuster::ScreenChanged() {
    const float w = AdjustConst::ScreenWidth(), h = AdjustConst::ScreenHeight();
    const std::int32_t version = AdjustConst::Version.value();
    if (Same(w, _lastWidth) && Same(h, _lastHeight) && _lastVersion == version) return false;
    // Must precede Apply, which would otherwise work with old insets.
    NotchHelper::SetDirty();
    _lastWidth = w;
    _lastHeight = h;
    _lastVersion = version;
    return true;
}

void ScreenAdjuster::Update() {
    if (ScreenChanged()) Apply();
}

}  // namespace resident

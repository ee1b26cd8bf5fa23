/*
 * Scales and shifts a background from its saved start position, so repeated applies give the same
 * result.
 */
#include "render/AdjustFullScreenBg.h"

#include "host/scene/Transform.h"
#include "render/AdjustConst.h"
#include "render/NotchHelper.h"

namespace resident {

float AdjustFullScreenBg::CutoutShift() {
    return (NotchHelper::NotchTop() - NotchHelper::NotchDown()) * 0.5f * PixelsToUnits();
}

void AdjustFullScreenBg::Apply() {
    const float r = ReferenceWidth();
    // A reference width of 900 gives 1080 / 900 + 0.02 = 1.22.
    const float s = r >= AdjustConst::ExpectedWidth ? 1.0f : AdjustConst::ExpectedWidth / r + 0.02f;
    transform().setLocalScale({s, s, s});
    const host::Vec3 p = _startLocalPosition;
    transform().setLocalPosition({p.x, p.y + CutoutShift(), p.z});
}

}  // namespace resident

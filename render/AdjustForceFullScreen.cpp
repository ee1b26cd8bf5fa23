/*
 * Works out one uniform scale from the screen and the insets, then applies it together with the
 * shift AdjustFullScreenBg uses.
 */
#include "render/AdjustForceFullScreen.h"

#include "host/scene/Transform.h"
#include "render/AdjustConst.h"
#include "render/AdjustFullScreenBg.h"
#include "render/NotchHelper.h"

namespace resident {

float AdjustForceFullScreen::CoverScale() {
    const float r = ReferenceWidth();
    // A reference width of 1296 gives 1296 / 1080 + 0.02 = 1.22.
    if (r >= AdjustConst::ExpectedWidth) return r / AdjustConst::ExpectedWidth + 0.02f;
    const float k = PixelsToUnits();
    const float cutouts = (NotchHelper::NotchTop() + NotchHelper::NotchDown()) * k;
    // The screen's height in reference units over the reference height left between the cutouts.
    return (AdjustConst::ExpectedWidth / AdjustConst::ScreenWidth() * AdjustConst::ScreenHeight()) /
               (AdjustConst::ExpectedHeight - cutouts) +
           0.02f;
}

void AdjustForceFullScreen::Apply() {
    const float s = CoverScale();
    transform().setLocalScale({s, s, s});
    // Counted from the position saved in Awake, so applying again does not add the shift twice.
    const host::Vec3 p = _startLocalPosition;
    transform().setLocalPosition({p.x, p.y + AdjustFullScreenBg::CutoutShift(), p.z});
}

}  // namespace resident

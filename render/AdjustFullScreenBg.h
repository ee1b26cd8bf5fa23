#pragma once

#include "host/math/Vector.h"
#include "render/ScreenAdjuster.h"

namespace resident {

// Scales a background up on screens taller than the reference so it still
// covers them, and centres it between the cutouts.
class AdjustFullScreenBg final : public ScreenAdjuster {
public:
    void Apply() override;
    // The vertical shift that centres an object between the insets, in reference units.
    static float CutoutShift();

    host::Vec3 _startLocalPosition;

protected:
    void Awake() override { _startLocalPosition = transform().localPosition(); }
    void OnEnable() override { Apply(); }
};

}  // namespace resident

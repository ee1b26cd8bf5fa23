#pragma once

#include "host/math/Vector.h"
#include "render/ScreenAdjuster.h"

namespace resident {

// Scales an object so it covers the whole screen, cutouts included, and
// centres it between them.
class AdjustForceFullScreen final : public ScreenAdjuster {
public:
    void Apply() override;
    // The scale for the current screen and insets.
    static float CoverScale();

    host::Vec3 _startLocalPosition;

protected:
    void Awake() override { _startLocalPosition = transform().localPosition(); }
    void OnEnable() override { Apply(); }
};

}  // namespace resident

#pragma once

#include <cstdint>

#include "host/scene/Component.h"

namespace resident {

// What the adjusting components share: they notice, once per frame, that the
// screen size or the layout version changed, refresh the cutout insets and
// apply themselves. The first frame always applies.
class ScreenAdjuster : public host::Component {
public:
    float _lastWidth = 0;
    float _lastHeight = 0;
    std::int32_t _lastVersion = -1;

    // Device pixels to reference units when the canvas matches width: 1080 / W.
    static float PixelsToUnits();
    // The screen's width at the reference height: 2170 / H × W.
    static float ReferenceWidth();

    virtual void Apply() = 0;

protected:
    void Update() override;
    // True when W, H or the version moved since the last time; then the
    // insets are marked stale and the new values remembered.
    bool ScreenChanged();
};

}  // namespace resident

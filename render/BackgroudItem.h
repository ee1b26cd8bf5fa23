#pragma once

#include <cstdint>

#include "host/scene/Component.h"

namespace resident {

// Records and restores a background layer's placement for the three camera
// field-of-view presets: 0 = 68°, 1 = 75°, 2 = 85°. The placements are kept
// in the CameraDistanceInfos of the BackgroudFollow above it.
class BackgroudItem final : public host::Component {
public:
    std::int32_t Index = 0;

    // Authoring: takes the preset from the main camera's field of view and
    // records the item's local scale and position for it.
    void Mark();
    // Sets the main camera's field of view for preset `dic` and restores the placement recorded for it.
    void SetDistance(std::int32_t dic);
    void SetDistance1() { SetDistance(0); }
    void SetDistance2() { SetDistance(1); }
    void SetDistance3() { SetDistance(2); }

    // The preset of a field of view, or -1 for none.
    static std::int32_t PresetOf(float fieldOfView);
    static float FieldOfViewOf(std::int32_t preset);
};

}  // namespace resident

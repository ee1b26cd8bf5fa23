#pragma once

#include "host/scene/Component.h"

namespace resident {

// Sizes the 2D box collider on its panel to the panel's rectangle, DelayTime
// seconds after start (once the layout has settled).
class BoxToFixPanel final : public host::Component {
public:
    float DelayTime = 1;

protected:
    void Start() override;
};

}  // namespace resident

#pragma once

#include "host/scene/Component.h"

namespace resident {

// Where screen post-effects hook in; it registers itself as the start-up
// controller's VolumeControl reference. The effects themselves are content.
class VolumeControl final : public host::Component {
public:
    float GrayAmount = 1;

    void TurnGray(float progress);
    void ScreenBlack(float progress);

protected:
    void Awake() override;
};

}  // namespace resident

#pragma once

#include "render/INotchHelper.h"

namespace resident {

// In a browser the safe area's margins are the insets, computed on every call.
class NotchHelperWebGL final : public INotchHelper {
public:
    bool HasNotch() override { return true; }
    float GetNotchTop() override;
    float GetNotchBottom() override;
    float GetNotchLeft() override;
    float GetNotchRight() override;
    void SetDirty() override {}
};

}  // namespace resident

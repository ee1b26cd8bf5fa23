#pragma once

#include "render/INotchHelper.h"

namespace resident {

// The insets set on the NotchEditorHolder, 0 without one; never a notch.
class NotchHelperEditor final : public INotchHelper {
public:
    bool HasNotch() override { return false; }
    float GetNotchTop() override;
    float GetNotchBottom() override;
    float GetNotchLeft() override;
    float GetNotchRight() override;
    void SetDirty() override {}
};

}  // namespace resident

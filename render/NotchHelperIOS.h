#pragma once

#include "render/INotchHelper.h"

namespace resident {

// iOS reports its safe area with y growing downwards: the top inset is the
// margin above yMax, the bottom one below yMin. Computed on every call.
class NotchHelperIOS final : public INotchHelper {
public:
    bool HasNotch() override { return true; }
    float GetNotchTop() override;
    float GetNotchBottom() override;
    float GetNotchLeft() override;
    float GetNotchRight() override;
    void SetDirty() override {}
};

}  // namespace resident

#pragma once

#include <cstdint>
#include <string_view>

#include "host/android/JavaClass.h"
#include "render/INotchHelper.h"

namespace resident {

// Asks the application's Android class "com.kestrel.util.NotchHelper" and the
// safe area. Each inset is the safe area's margin on that side; where the
// margin is 0 on a device with a notch, the class's inset for that side is
// used. Answers are cached until SetDirty (the notch answer for good); a
// failing call is logged and counts as 0 (or as no notch).
class NotchHelperAndroid final : public INotchHelper {
public:
    static constexpr std::string_view ClassName = "com.kestrel.util.NotchHelper";

    bool HasNotch() override;
    float GetNotchTop() override;
    float GetNotchBottom() override;
    float GetNotchLeft() override;
    float GetNotchRight() override;
    void SetDirty() override;

private:
    enum class Side { Top, Bottom, Left, Right };
    std::int32_t Inset(Side side);
    std::int32_t Compute(Side side);

    host::android::JavaClass _cls{std::string(ClassName)};
    std::int32_t _hasNotch = -1;
    std::int32_t _notchTop = -1;
    std::int32_t _notchBottom = -1;
    std::int32_t _notchLeft = -1;
    std::int32_t _notchRight = -1;
};

}  // namespace resident

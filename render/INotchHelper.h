#pragma once

namespace resident {

// The cutout insets of the display in device pixels, from the platform.
class INotchHelper {
public:
    virtual ~INotchHelper() = default;
    virtual bool HasNotch() = 0;
    virtual float GetNotchTop() = 0;
    virtual float GetNotchBottom() = 0;
    virtual float GetNotchLeft() = 0;
    virtual float GetNotchRight() = 0;
    // The screen changed: insets cached so far are stale.
    virtual void SetDirty() = 0;
};

}  // namespace resident

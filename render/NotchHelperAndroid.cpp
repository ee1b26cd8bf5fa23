/*
 * Works out each inset from the safe area first and asks the Java class only when that margin is
 * not positive and a notch is reported. The getters go through Inset, which caches what Compute
 * returns and absorbs its exceptions. In the cached fields -1 means not yet known.
 */
#include "render/NotchHelperAndroid.h"

#include <exception>
#include <string>

#include "host/app/Screen.h"
#include "host/log/Log.h"
#include "host/text/Format.h"

namespace resident {
namespace {
// The safe area as the platform prints a rectangle.
std::string Describe(const host::Rect& r) {
    return host::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", r.x, r.y, r.width, r.height);
}
}  // namespace

bool NotchHelperAndroid::HasNotch() {
    // Three states: -1 not asked, 0 no, 1 yes. A failure is stored as 0, so the class is not asked
    // again, and SetDirty leaves this field alone.
    if (_hasNotch == -1) {
        try {
            _hasNotch = _cls.CallStatic<bool>("hasNotch") ? 1 : 0;
            host::Log::Warning(host::Format("Has Notch = {0}", _hasNotch));
        } catch (const std::exception& e) {
            host::Log::Exception(e);
            _hasNotch = 0;
        }
    }
    return _hasNotch == 1;
}

// On a 2400 pixel high screen, a safe area with y 80 and height 2272 ends at 2352, giving top 80
// and bottom 48, and the class is not asked for either. The casts drop fractions, so a margin of
// 0.6 becomes 0 and does lead to the notch check.
std::int32_t NotchHelperAndroid::Compute(Side side) {
    const host::Rect area = host::Screen::safeArea();
    const auto w = static_cast<float>(host::Screen::width()), h = static_cast<float>(host::Screen::height());
    const float yMin = area.y, yMax = area.y + area.height, xMin = area.x, xMax = area.x + area.width;
    switch (side) {
        case Side::Top: {
            host::Log::Warning(host::Format("GetNotchTop : {0}", Describe(area)));
            host::Log::Warning(host::Format("GetNotchTop : {0} - {1}", yMax, yMin));
            auto top = static_cast<std::int32_t>(yMin);
            if (top <= 0 && HasNotch()) {
                top = _cls.CallStatic<std::int32_t>("getSafeInsetTop");
                host::Log::Warning(host::Format("Notch getSafeInsetTop : {0}", top));
            }
            return top;
        }
        case Side::Bottom: {
            host::Log::Warning(host::Format("GetNotchBottom : {0}", Describe(area)));
            host::Log::Warning(host::Format("GetNotchBottom : {0} - {1}", yMax, yMin));
            auto bottom = static_cast<std::int32_t>(h - yMax);
            if (bottom <= 0 && HasNotch()) {
                bottom = _cls.CallStatic<std::int32_t>("getSafeInsetBottom");
                host::Log::Warning(host::Format("Notch getSafeInsetBottom : {0}", bottom));
            }
            return bottom;
        }
        case Side::Left: {
            auto left = static_cast<std::int32_t>(xMin);
            if (left <= 0 && HasNotch()) left = _cls.CallStatic<std::int32_t>("getSafeInsetLeft");
            return left;
        }
        case Side::Right:
            break;
    }
    // The right side is handled after the switch, so every path returns a value.
    auto right = static_cast<std::int32_t>(w - xMax);
    if (right <= 0 && HasNotch()) right = _cls.CallStatic<std::int32_t>("getSafeInsetRight");
    return right;
}

std::int32_t NotchHelperAndroid::Inset(Side side) {
    std::int32_t& cache = side == Side::Top      ? _notchTop
                          : side == Side::Bottom ? _notchBottom
                          : side == Side::Left   ? _notchLeft
                                                 : _notchRight;
    // Zero is a valid cached answer; only negative values are computed again.
    if (cache >= 0) return cache;
    try {
        // If Compute throws, this assignment never happens, so the handler stores 0 itself. That 0
        // then stands until SetDirty, which keeps a failing call from being repeated and logged at
        // each query.
        cache = Compute(side);
    } catch (const std::exception& e) {
        host::Log::Exception(e);
        cache = 0;
    }
    return cache;
}

float NotchHelperAndroid::GetNotchTop() {
    return static_cast<float>(Inset(Side::Top));
}

float NotchHelperAndroid::GetNotchBottom() {
    return static_cast<float>(Inset(Side::Bottom));
}

float NotchHelperAndroid::GetNotchLeft() {
    return static_cast<float>(Inset(Side::Left));
}

float NotchHelperAndroid::GetNotchRight() {
    return static_cast<float>(Inset(Side::Right));
}

void NotchHelperAndroid::SetDirty() {
    _notchTop = _notchBottom = _notchLeft = _notchRight = -1;
}

}  // namespace resident

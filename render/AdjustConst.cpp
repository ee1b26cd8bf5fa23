/*
 * Reads the screen size anew on each call, as floats so that ratios keep their fractions.
 */
#include "render/AdjustConst.h"

#include "host/app/Screen.h"

namespace resident {

float AdjustConst::ScreenWidth() {
    return static_cast<float>(host::Screen::width());
}

float AdjustConst::ScreenHeight() {
    return static_cast<float>(host::Screen::height());
}

}  // namespace resident

/*
 * Takes the bottom inset from the safe area's y and the top from what is left beyond y plus
 * height, the reverse of the web helper.
 */
#include "render/NotchHelperIOS.h"

#include "host/app/Screen.h"

namespace resident {

float NotchHelperIOS::GetNotchTop() {
    const host::Rect a = host::Screen::safeArea();
    return static_cast<float>(host::Screen::height()) - (a.y + a.height);
}

float NotchHelperIOS::GetNotchBottom() {
    return host::Screen::safeArea().y;
}

float NotchHelperIOS::GetNotchLeft() {
    return host::Screen::safeArea().x;
}

float NotchHelperIOS::GetNotchRight() {
    const host::Rect a = host::Screen::safeArea();
    return static_cast<float>(host::Screen::width()) - (a.x + a.width);
}

}  // namespace resident

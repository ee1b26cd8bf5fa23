/*
 * Takes the top inset from the safe area's y and caches nothing.
 */
#include "render/NotchHelperWebGL.h"

#include "host/app/Screen.h"

namespace resident {

float NotchHelperWebGL::GetNotchTop() {
    return host::Screen::safeArea().y;
}

// With a screen height of 800, y 40 and an area height of 740, 20 pixels remain.
float NotchHelperWebGL::GetNotchBottom() {
    const host::Rect a = host::Screen::safeArea();
    return static_cast<float>(host::Screen::height()) - (a.y + a.height);
}

float NotchHelperWebGL::GetNotchLeft() {
    return host::Screen::safeArea().x;
}

float NotchHelperWebGL::GetNotchRight() {
    const host::Rect a = host::Screen::safeArea();
    return static_cast<float>(host::Screen::width()) - (a.x + a.width);
}

}  // namespace resident

#pragma once

#include <vector>

#include "host/math/Rect.h"

namespace resident::host {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The simulated display: its size, density, the area free of notches and
// rounded corners, and how the device is held. Tests and the player set it to
// act as a given device; the UI layout reads it. Each engine starts with a
// 1920x1080 landscape screen at 96 dpi.
class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    static constexpr float kDefaultDpi = 96.0f;

    static int width();
    static int height();
    static bool fullScreen();
    // Sizes of zero or less are ignored with a warning.
    static void SetResolution(int width, int height, bool fullScreen = true);

    static float dpi();
    static void setDpi(float dpi);

    // The whole screen unless set; a set area stays until ResetSafeArea.
    static Rect safeArea();
    static void setSafeArea(Rect area);
    static void ResetSafeArea();

    static const std::vector<Rect>& cutouts();
    static void setCutouts(std::vector<Rect> cutouts);

    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);

    // Seconds without input before the display dims, or a SleepTimeout value.
    static int sleepTimeout();
    static void setSleepTimeout(int seconds);
};

}  // namespace resident::host

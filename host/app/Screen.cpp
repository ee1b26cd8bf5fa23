/*
 * Keeps the settings of a simulated display as plain values that callers set and read back. They
 * live in a service of the current engine, so a change made under one engine is not seen under
 * another. SetResolution checks its input; the other setters store what they are given.
 */
#include "host/app/Screen.h"

#include <optional>
#include <string>

#include "host/log/Log.h"
#include "host/scene/Engine.h"

namespace resident::host {
namespace {

struct ScreenState final : EngineService {
    explicit ScreenState(Engine&) {}
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    bool fullScreen = true;
    float dpi = Screen::kDefaultDpi;
    // Empty means "follow the resolution", which differs from a set area that happens to cover the
    // screen.
    std::optional<Rect> safeArea;
    std::vector<Rect> cutouts;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() {
    return Engine::Current().Service<ScreenState>();
}

}  // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
bool Screen::fullScreen() {
    return State().fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    // One bad size refuses the whole call: 0x1080 leaves width, height and the full screen flag as
    // they were.
    if (width <= 0 || height <= 0) {
        Log::Warning("[Screen] Ignored resolution " + std::to_string(width) + "x" + std::to_string(height) + ".");
        return;
    }
    auto& s = State();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

float Screen::dpi() {
    return State().dpi;
}
void Screen::setDpi(float dpi) {
    State().dpi = dpi;
}

Rect Screen::safeArea() {
    const auto& s = State();
    // Worked out at each call, so after SetResolution(1280, 720) an unset area gives Rect{0, 0,
    // 1280, 720}. A set area is not rescaled.
    return s.safeArea.value_or(Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)});
}

void Screen::setSafeArea(Rect area) {
    State().safeArea = area;
}
void Screen::ResetSafeArea() {
    State().safeArea.reset();
}

const std::vector<Rect>& Screen::cutouts() {
    return State().cutouts;
}
void Screen::setCutouts(std::vector<Rect> cutouts) {
    State().cutouts = std::move(cutouts);
}

ScreenOrientation Screen::orientation() {
    return State().orientation;
}
void Screen::setOrientation(ScreenOrientation orientation) {
    State().orientation = orientation;
}

int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::setSleepTimeout(int seconds) {
    State().sleepTimeout = seconds;
}

}  // namespace resident::host

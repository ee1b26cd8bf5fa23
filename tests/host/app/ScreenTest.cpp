/*
 * Checks the simulated screen: how the safe area relates to the resolution, which sizes are
 * refused, and what a new engine resets. The screen's state is static, and the tests rely on each
 * new engine starting from 1920 by 1080.
 */
#include <gtest/gtest.h>

#include "host/app/Screen.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

class ScreenTest : public test::EngineFixture {};

TEST_F(ScreenTest, SafeAreaIsTheWholeScreenUntilSet) {
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1920, 1080}));
    Screen::SetResolution(2400, 1080);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 2400, 1080})) << "follows the resolution";

    // Once set, the rectangle is kept through a change of resolution; ResetSafeArea makes it
    // follow the screen again.
    Screen::setSafeArea({88, 0, 2224, 1080});
    Screen::SetResolution(2340, 1080);
    EXPECT_EQ(Screen::safeArea(), (Rect{88, 0, 2224, 1080})) << "a device's notch stays where it is";
    Screen::ResetSafeArea();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 2340, 1080}));
}

TEST_F(ScreenTest, BadResolutionsAreIgnored) {
    // Each call has one bad dimension and is refused whole, so the valid 720 and 1280 are not
    // applied either.
    Screen::SetResolution(0, 720);
    Screen::SetResolution(1280, -1);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_EQ(log().Count(LogLevel::Warning), 2);
}

TEST_F(ScreenTest, ANewEngineStartsWithTheDefaultDevice) {
    Screen::SetResolution(1080, 2400, false);
    Screen::setCutouts({{500, 2300, 80, 100}});
    Screen::setSleepTimeout(SleepTimeout::NeverSleep);
    Screen::setOrientation(ScreenOrientation::Portrait);
    ShutDown();
    Engine next(std::make_unique<ManualClock>());
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_TRUE(Screen::cutouts().empty());
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace resident::host

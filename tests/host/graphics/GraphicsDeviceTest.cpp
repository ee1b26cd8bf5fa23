#include <gtest/gtest.h>

#include <string>

#include "host/graphics/GraphicsDevice.h"
#include "support/RenderFixture.h"

namespace resident::host {
namespace {

// The context made on another thread is the device's on this one: the whole
// pipeline draws with it. (Each test runs in a process of its own, so the
// device is new here.)
class BackgroundDeviceTest : public test::RenderFixture {
protected:
    void SetUp() override {
        GraphicsDevice::CreateInBackground();
        // A second call while the first runs must not start another creation.
        GraphicsDevice::CreateInBackground();
        std::string error;
        adopted = GraphicsDevice::AdoptCurrentContext(&error);
        adoptError = error;
        RenderFixture::SetUp();
    }

    bool adopted = true;
    std::string adoptError;
};

TEST_F(BackgroundDeviceTest, DrawsOnTheMainThreadAndRefusesAWindowsContextMeanwhile) {
    EXPECT_FALSE(adopted);
    EXPECT_NE(adoptError.find("open the window before anything else uses the GPU"), std::string::npos) << adoptError;
    ASSERT_TRUE(GraphicsDevice::Ready());
    EXPECT_FALSE(GraphicsDevice::Capabilities().rendererName.empty());

    QuadRenderer("Quad", {0, 0, 0}, 2, FlatMaterial({1, 0, 0, 1}, false));
    camera->backgroundColor = {0, 0, 1, 1};
    Step();
    const Pixel inside = AtWorld(0, 0), outside = AtWorld(1.8f, 1.8f);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 255);
}

}  // namespace
}  // namespace resident::host

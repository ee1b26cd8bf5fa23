/*
 * Draws the login view through a headless player screen and checks which frames reach the disk as
 * PNG files and at what size. The login flow is held up by a stalled server, so the view shows
 * only what the test sets. Each round opens a screen, attaches it to the engine, builds the view
 * and steps the frames, then takes down both before the next size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/app/Screen.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Image.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/RectTransform.h"
#include "login/LoginFixture.h"
#include "login/LoginView.h"
#include "player/PlayerScreen.h"

namespace resident::player {

namespace {

class PlayerScreenTest : public login_test::LoginFixture {
protected:
    PlayerScreenTest() {
        // The flow waits on a server that never answers: only the test moves the view.
        server.AddFile(kServerListPath, "{}");
        server.SetFault(host::test::HttpFault::Stall);
    }

    // Builds the view from the packaged prefab and calls Initial by hand, before the test touches
    // its panels. The object stays in the scene until the caller destroys it.
    LoginView* OpenLoginView() {
        auto text = host::Application::ReadPackagedFile("Login/LoginView.prefab");
        auto* root = host::Instantiate(*host::ObjectTemplate::Parse(*text, "LoginView"));
        auto* view = root->GetComponent<LoginView>();
        view->Initial();
        return view;
    }

    static bool Near(const std::uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 18 && std::abs(p[1] - g) <= 18 && std::abs(p[2] - b) <= 18;
    }
};

TEST_F(PlayerScreenTest, HeadlessWritesEveryNthFrameAtTheScreenSize) {
    host::GraphicsDevice::Get();
    if (!host::GraphicsDevice::Ready()) GTEST_SKIP() << "no OpenGL 4.5 (Mesa's llvmpipe is in scripts/setup)";
    struct Case {
        int width, height;  // as given to --size; 0 = the default
        int pngWidth, pngHeight;
    };
    for (const auto& c : {Case{0, 0, PlayerScreen::kWidth, PlayerScreen::kHeight}, Case{1080, 2400, 1080, 2400}}) {
        SCOPED_TRACE(std::to_string(c.pngWidth) + "x" + std::to_string(c.pngHeight));
        host::test::TempDir frames;
        PlayerOptions options;
        options.headless = true;
        options.screenshotEvery = 3;
        // The test does not create this subfolder, so the screen has to.
        options.screenshotDir = (frames.path() / "shots").string();
        options.width = c.width;
        options.height = c.height;
        auto screen = PlayerScreen::Open(options);
        ASSERT_FALSE(screen->windowed());
        screen->Attach(engine());
        LoginView* view = OpenLoginView();
        view->LoginUpdatePanelMgr->ShowProgress("检测更新", 0.5f);
        // With every third frame written, seven frames give files for 3 and 6 and nothing for the
        // seventh, hence two.
        Step(7);
        EXPECT_EQ(screen->screenshotsWritten(), 2);
        for (const char* name : {"frame-000003.png", "frame-000006.png"})
            EXPECT_TRUE(std::filesystem::exists(frames.path() / "shots" / name)) << name;
        auto png = host::Image::ReadPng(frames.path() / "shots" / "frame-000006.png");
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, c.pngWidth);
        EXPECT_EQ(png->height, c.pngHeight);
        EXPECT_EQ(host::Screen::width(), c.pngWidth) << "the layout sees the same screen";
        screen.reset();
        // Removed at once rather than at the end of a frame, so the next round does not draw this
        // view as well.
        host::Object::DestroyImmediate(&view->sceneObject());
    }
}

}  // namespace

}  // namespace resident::player

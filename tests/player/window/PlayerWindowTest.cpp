#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>

#include "host/graphics/Image.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/RectTransform.h"
#include "host/window/Window.h"
#include "login/LoginFixture.h"
#include "login/LoginView.h"
#include "player/PlayerScreen.h"
#include "support/VirtualDisplay.h"
#include "support/WindowEvents.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace resident::player {

namespace {

using host::test::PushMouse;
using host::test::PushQuit;

// In a program of its own: the window's context must be the first the GPU device sees.
class PlayerWindowTest : public login_test::LoginFixture {
protected:
    PlayerWindowTest() {
        // The flow waits on a server that never answers: only the test moves the view.
        server.AddFile(kServerListPath, "{}");
        server.SetFault(host::test::HttpFault::Stall);
    }

    static bool Near(const std::uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 18 && std::abs(p[1] - g) <= 18 && std::abs(p[2] - b) <= 18;
    }
};

TEST_F(PlayerWindowTest, InAWindowTheLoginViewShowsItsBoxTakesTheClickAndCloses) {
    const std::string xvfb = host::test::VirtualDisplay::FindServer();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the window test needs a display";
    host::test::VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "1400x900x24")) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

#if defined(__SANITIZE_ADDRESS__)
    // The display connection, its message bus and the GL driver keep allocations for the process's
    // life, made while the window is open; the headless tests check the login view's own for leaks.
    __lsan::ScopedDisabler driversKeepTheirs;
#endif
    auto screen = PlayerScreen::Open(PlayerOptions{});
    ASSERT_TRUE(screen->windowed()) << "a display is there";
    screen->Attach(engine());
    auto text = host::Application::ReadPackagedFile("Login/LoginView.prefab");
    auto* view = host::Instantiate(*host::ObjectTemplate::Parse(*text, "LoginView"))->GetComponent<LoginView>();
    view->Initial();
    std::optional<bool> answer;
    view->ShowMessageBox("提示", "网络连接似乎出了点问题", "确定", "", [&](bool v) { answer = v; });
    Step(2);

    host::Window& window = *screen->window();
    const auto corners = view->TipsView->BtnConfirm->sceneObject().rectTransform()->GetWorldCorners();
    const int x = static_cast<int>((corners[0].x + corners[2].x) / 2);
    const int y = static_cast<int>((corners[0].y + corners[2].y) / 2);
    const host::Image shown = window.ReadPixels();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(Near(shown.at(x + 40, y), 61, 140, 252)) << "the confirm button is in the window";

    // Window points run down from the top.
    PushMouse(SDL_MOUSEMOTION, window, x, window.height() - y);
    PushMouse(SDL_MOUSEBUTTONDOWN, window, x, window.height() - y);
    PushMouse(SDL_MOUSEBUTTONUP, window, x, window.height() - y);
    Step();
    EXPECT_EQ(answer, true);
    EXPECT_FALSE(view->MessageBoxTipsViewMgr->isShowing());

    PushQuit();
    Step();
    EXPECT_TRUE(engine().quitRequested());
    screen.reset();
}

}  // namespace

}  // namespace resident::player

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/app/Screen.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/input/Input.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/UIImage.h"
#include "host/window/Window.h"
#include "support/EngineFixture.h"
#include "support/VirtualDisplay.h"
#include "support/WindowEvents.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace resident::host {
namespace {

using test::PushMouse;
using test::PushQuit;
using test::VirtualDisplay;

class WindowTest : public test::EngineFixture {};

bool Near(const std::uint8_t* p, int r, int g, int b) {
    // The display's own pointer may rest on the button and tint it.
    auto close = [](int a, int e) { return a >= e - 16 && a <= e + 16; };
    return close(p[0], r) && close(p[1], g) && close(p[2], b);
}

TEST_F(WindowTest, OpensRendersTakesAClickAndCloses) {
    std::string server = VirtualDisplay::FindServer();
    if (server.empty())
        GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the window smoke test needs a display";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(server)) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

#if defined(__SANITIZE_ADDRESS__)
    // The display connection, its message bus and the GL driver keep allocations for the process's
    // life, made while the window is open; the headless tests check the interface's own for leaks.
    __lsan::ScopedDisabler driversKeepTheirs;
#endif
    std::string error;
    auto window = Window::Open({"resident test", 320, 240, true, false, false}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(GraphicsDevice::Ready());
    window->Attach(engine());
    EXPECT_EQ(Screen::width(), window->width()) << "the screen is the window's drawable";

    SceneObject* root = SceneObject::CreateUI("Canvas");
    root->AddComponent<Canvas>();
    SceneObject* box = SceneObject::CreateUI("Button", &root->transform());
    box->rectTransform()->setSizeDelta({100, 60});
    box->AddComponent<UIImage>()->color = {0, 1, 0, 1};
    auto* button = box->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step(2);

    Image shown = window->ReadPixels();
    ASSERT_FALSE(shown.empty());
    int cx = window->width() / 2, cy = window->height() / 2;
    EXPECT_TRUE(Near(shown.at(cx, cy), 0, 255, 0)) << "the button is on screen";
    EXPECT_TRUE(Near(shown.at(5, 5), 0, 0, 0)) << "the rest is cleared";

    // Through SDL's queue, as the display server would deliver them; y runs down in window points.
    PushMouse(SDL_MOUSEMOTION, *window, 160, 120);
    PushMouse(SDL_MOUSEBUTTONDOWN, *window, 160, 120);
    PushMouse(SDL_MOUSEBUTTONUP, *window, 160, 120);
    Step();
    EXPECT_EQ(clicks, 1);
    PushMouse(SDL_MOUSEBUTTONDOWN, *window, 10, 10);
    PushMouse(SDL_MOUSEBUTTONUP, *window, 10, 10);
    Step();
    EXPECT_EQ(clicks, 1) << "a click beside the button";

    // Keys and typed text arrive as the engine's input.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->id();
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window->id();
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "好a");
    SDL_PushEvent(&text);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_EQ(Input::inputString(), "好a");

    // A resize reaches the screen and the pipeline; the button stays in the middle.
    window->SetSize(400, 300);
    for (int i = 0; i < 50 && Screen::width() != 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Step();
    }
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 300);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(engine().Service<RenderPipeline>().screen().width(), 400);
    Step();
    shown = window->ReadPixels();
    ASSERT_EQ(shown.width, 400);
    EXPECT_TRUE(Near(shown.at(200, 150), 0, 255, 0));

    PushQuit();
    Step();
    EXPECT_TRUE(window->closeRequested());
    EXPECT_TRUE(engine().quitRequested());
    window.reset();
    EXPECT_FALSE(GraphicsDevice::Ready()) << "nothing reaches for the closed window's context";
}

}  // namespace
}  // namespace resident::host

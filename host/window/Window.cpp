/*
 * Opens an SDL window with an OpenGL context and connects it to an engine through two frame hooks.
 * At the input phase, SDL events are drained and injected into Input; at the end of the frame, the
 * pipeline's screen texture is copied to the back buffer and swapped. The window can exist without
 * an engine, in which case its size is only recorded and passed on when one is attached. The pixel
 * size and point scale are shared by resizing, pointer conversion and copying, so they must be
 * refreshed together.
 */
#include "host/window/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "host/app/Screen.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/input/Input.h"
#include "host/log/Log.h"
#include "host/window/KeyMapping.h"

namespace resident::host {

// Open creates this right after the video subsystem starts, so any later early return releases
// exactly what had been created by then.
struct Window::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Handles() {
        // The context goes before its window, and both go before the subsystem they depend on.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Ties an attached window to its engine: whichever of the two ends first lets go of the other.
struct WindowBinding final : EngineService {
    explicit WindowBinding(Engine&) {}
    // When the engine ends first, clearing engine_ keeps the window's later Detach from removing
    // hooks on a destroyed engine.
    ~WindowBinding() override {
        if (window) window->engine_ = nullptr;
    }
    Window* window = nullptr;
};

namespace {

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// SDL numbers the middle button before the right one, whereas the engine's order is left 0, right
// 1, middle 2. Other buttons give -1, which PumpEvents drops.
int PointerButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// A variable that is set but empty counts as no display.
bool Window::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!DisplayAvailable()) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SdlError("SDL video"));
    auto handles = std::make_unique<Handles>();
    // SDL applies these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    handles->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height, flags);
    if (!handles->window) return fail(SdlError("window"));
    handles->context = SDL_GL_CreateContext(handles->window);
    if (!handles->context) return fail(SdlError("OpenGL 4.5 core context"));
    if (SDL_GL_MakeCurrent(handles->window, handles->context) != 0) return fail(SdlError("make current"));
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    std::string adoptError;
    if (!GraphicsDevice::AdoptCurrentContext(&adoptError)) return fail(adoptError);
    SDL_StartTextInput();
    std::unique_ptr<Window> window(new Window(std::move(handles)));
    window->Resized();
    Log::Info("[Window] " + std::to_string(window->width_) + "x" + std::to_string(window->height_) + " on " +
              GraphicsDevice::Capabilities().rendererName);
    return window;
}

Window::Window(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

// handles_ is destroyed after this body, so the hooks are gone and the device has let go of the
// context while it still exists.
Window::~Window() {
    Detach();
    SDL_StopTextInput();
    // GPU objects that outlive the window must not reach for its context.
    GraphicsDevice::ForgetAdoptedContext();
}

unsigned Window::id() const {
    return SDL_GetWindowID(handles_->window);
}

// Detaching first keeps a repeated call from leaving a second pair of hooks behind. The closing
// ApplySize passes on the size that Open measured before there was an engine.
void Window::Attach(Engine& engine) {
    Detach();
    engine_ = &engine;
    engine.Service<WindowBinding>().window = this;
    pumpHook_ = engine.AddFrameHook(FramePhase::Input, [this] { PumpEvents(); });
    presentHook_ = engine.AddFrameHook(FramePhase::EndOfFrame, [this] { Present(); });
    ApplySize();
}

void Window::Detach() {
    if (!engine_) return;
    engine_->RemoveFrameHook(pumpHook_);
    engine_->RemoveFrameHook(presentHook_);
    if (auto* binding = engine_->FindService<WindowBinding>()) binding->window = nullptr;
    engine_ = nullptr;
}

// Only asks SDL for the size; width_ and height_ follow when PumpEvents handles the size-changed
// event.
void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(handles_->window, width, height);
}

void Window::Resized() {
    int points = 0, pointsHigh = 0;
    SDL_GetWindowSize(handles_->window, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(handles_->window, &width_, &height_);
    // Pixels per window point: 800 points across 1600 pixels gives 2. A zero width falls back to 1
    // to avoid dividing by zero.
    pointScale_ = points > 0 ? static_cast<float>(width_) / static_cast<float>(points) : 1.0f;
    ApplySize();
}

void Window::ApplySize() {
    // An empty size is not passed on, so the engine keeps its last usable resolution.
    if (!engine_ || width_ <= 0 || height_ <= 0) return;
    Screen::SetResolution(width_, height_, false);
    // SDL reports no insets on the desktop: the whole window is safe.
    Screen::setSafeArea({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
    engine_->Service<RenderPipeline>().SetScreenSize(width_, height_);
}

void Window::PumpEvents() {
    // SDL counts points down from the top, the engine pixels up from the bottom. With scale 2 and
    // height 1200, the point (100, 50) becomes (200, 1100).
    auto toScreen = [this](int x, int y) {
        return Vec2{static_cast<float>(x) * pointScale_,
                    static_cast<float>(height_) - static_cast<float>(y) * pointScale_};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
                break;
            case SDL_KEYDOWN:
                // Repeats of a held key are dropped so that one press injects one key-down;
                // repeated characters still arrive as text input.
                if (KeyCode k = KeyFromSdl(e.key.keysym.sym); k != KeyCode::None && !e.key.repeat)
                    Input::InjectKeyDown(k);
                break;
            case SDL_KEYUP:
                if (KeyCode k = KeyFromSdl(e.key.keysym.sym); k != KeyCode::None) Input::InjectKeyUp(k);
                break;
            case SDL_TEXTINPUT:
                Input::InjectText(e.text.text);
                break;
            case SDL_MOUSEMOTION:
                Input::InjectPointerMove(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = PointerButton(e.button.button);
                if (button < 0) break;
                Vec2 at = toScreen(e.button.x, e.button.y);
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    Input::InjectPointerDown(at, button);
                else
                    Input::InjectPointerUp(at, button);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                // The scroll position comes from the current mouse state, in the same points that
                // toScreen expects.
                SDL_GetMouseState(&x, &y);
                // SDL negates both wheel values when the direction is flipped; multiplying by -1
                // restores them.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Input::InjectScroll(toScreen(x, y),
                                    Vec2{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)} * sign);
                break;
            }
            default:
                break;
        }
    }
    // Checked after the queue is drained, so events behind the close request still reach Input in
    // this frame.
    if (closeRequested_ && engine_) engine_->RequestQuit();
}

void Window::CopyScreen() const {
    if (!engine_) return;
    RenderTexture& screen = engine_->Service<RenderPipeline>().screen();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A blit is clipped by the scissor test, so a rectangle left over from earlier drawing would
    // cut the copy. The test stays off afterwards, with the window's framebuffer bound.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    // The source is stretched with linear filtering if its size differs from the window's. Both
    // start at the bottom left, so no flip is needed.
    glBlitNamedFramebuffer(screen.framebuffer(), 0, 0, 0, screen.width(), screen.height(), 0, 0, width_, height_,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void Window::Present() {
    if (!GraphicsDevice::Ready()) return;
    CopyScreen();
    SDL_GL_SwapWindow(handles_->window);
}

Image Window::ReadPixels() const {
    if (!GraphicsDevice::Ready() || width_ <= 0 || height_ <= 0) return {};
    // What a swap leaves in the front buffer is the driver's business; the copy into the back buffer is ours.
    CopyScreen();
    Image out(width_, height_, 4);
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glNamedFramebufferReadBuffer(0, GL_BACK);
    // Rows must be tightly packed to fit the image: at width 5 a row is 20 bytes, but an alignment
    // of 8 would pad it to 24. OpenGL returns the bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    return out;
}

}  // namespace resident::host

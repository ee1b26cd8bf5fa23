#pragma once

#include <memory>
#include <string>

#include "host/graphics/Image.h"
#include "host/scene/Engine.h"

namespace resident::host {

struct WindowSettings {
    std::string title = "resident";
    int width = 960;  // in screen points; the drawable may have more pixels
    int height = 540;
    bool resizable = true;
    bool hidden = false;
    // Waits for the display's refresh on every present; off lets the engine pace itself.
    bool vsync = false;
};

// A desktop window with its own OpenGL 4.5 core context, through SDL2. It
// becomes the GPU device's context, so it must be opened before anything else
// uses the GPU. Attached to an engine it pumps its events before the engine
// publishes input (keys, text, pointer moves, presses, wheel), follows resizes
// into the screen size, the safe area and the render pipeline's screen, asks
// the engine to quit when it is closed, and shows the pipeline's screen at the
// end of every frame.
class Window {
public:
    // Null with `error` when there is no display, SDL cannot make the window,
    // or its context is not OpenGL 4.5 core.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error);
    // Whether a display server is named in the environment (X11 or Wayland).
    static bool DisplayAvailable();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pumps events on FramePhase::Input and presents on FramePhase::EndOfFrame
    // of `engine` until Detach or the end of either.
    void Attach(Engine& engine);
    void Detach();

    // Turns pending window events into engine input; the engine runs this on its own once attached.
    void PumpEvents();
    // Copies the render pipeline's screen into the window and swaps buffers.
    void Present();
    // What Present shows: the pipeline's screen as copied into the window's back buffer, bottom row first.
    Image ReadPixels() const;

    // Resizes the window (in points); the engine sees the new size once the display server confirms it.
    void SetSize(int width, int height);
    int width() const { return width_; }  // drawable pixels
    int height() const { return height_; }
    bool closeRequested() const { return closeRequested_; }
    // SDL's id of the window, for events addressed to it.
    unsigned id() const;

private:
    struct Handles;
    explicit Window(std::unique_ptr<Handles> handles);
    void Resized();
    void ApplySize();
    void CopyScreen() const;
    friend struct WindowBinding;

    std::unique_ptr<Handles> handles_;
    Engine* engine_ = nullptr;
    Engine::HookId pumpHook_ = 0;
    Engine::HookId presentHook_ = 0;
    int width_ = 0;
    int height_ = 0;
    float pointScale_ = 1;  // drawable pixels per window point
    bool closeRequested_ = false;
};

}  // namespace resident::host

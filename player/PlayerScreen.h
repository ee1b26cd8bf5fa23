#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/scene/Engine.h"
#include "player/PlayerOptions.h"
#include "player/TerminalView.h"

namespace resident::host {
class Window;
}

namespace resident::player {

// What the person running the player sees: a window where a display exists
// (unless --headless), otherwise frames drawn offscreen with the login screen
// in the terminal; and, on request, every Nth frame as a PNG.
class PlayerScreen {
public:
    // The size of the offscreen screen, and of the window when it opens,
    // unless --size says otherwise.
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Opens the window before anything else uses the GPU (the window's context
    // becomes the device's); says on standard error why it stays headless when
    // a window was wanted and could not be had.
    static std::unique_ptr<PlayerScreen> Open(const PlayerOptions& options);
    ~PlayerScreen();
    PlayerScreen(const PlayerScreen&) = delete;
    PlayerScreen& operator=(const PlayerScreen&) = delete;

    // Shows the engine's frames and follows its login screen.
    void Attach(host::Engine& engine);
    // Ends the terminal's last line.
    void Finish();

    bool windowed() const { return window_ != nullptr; }
    host::Window* window() const { return window_.get(); }
    int screenshotsWritten() const { return written_; }
    // Where this run's log lines went: a file when the terminal shows the stages, else standard error.
    std::string logPlace() const { return logFile_.empty() ? "standard error" : logFile_.string(); }

private:
    explicit PlayerScreen(const PlayerOptions& options);
    void Capture(host::Engine& engine);

    int width() const { return options_.width > 0 ? options_.width : kWidth; }
    int height() const { return options_.height > 0 ? options_.height : kHeight; }

    PlayerOptions options_;
    std::unique_ptr<host::Window> window_;
    std::unique_ptr<TerminalView> terminal_;
    host::Engine* engine_ = nullptr;
    host::Engine::HookId captureHook_ = 0;
    int frames_ = 0;
    int written_ = 0;
    std::filesystem::path logFile_;
};

}  // namespace resident::player

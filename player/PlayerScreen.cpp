/*
 * Gives the player its output: a window where one can be opened, otherwise offscreen frames, plus
 * a terminal view in both cases. Open decides between the two, and from then on a null window_
 * means offscreen. Attach then connects the result to the engine, starts the terminal view and, if
 * asked, hooks the end of the frame to save screenshots. The destructor undoes these links, so the
 * engine must outlive this object.
 */
#include "player/PlayerScreen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "host/app/Application.h"
#include "host/app/Screen.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/RenderPipeline.h"
#include "host/graphics/RenderTexture.h"
#include "host/log/Log.h"
#include "host/window/Window.h"
#include "tools/lib/ToolFiles.h"

namespace resident::player {

namespace {

// Zero padding keeps files in frame order when sorted by name: frame 30 becomes
// "frame-000030.png".
std::string FrameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return name;
}

}  // namespace

std::unique_ptr<PlayerScreen> PlayerScreen::Open(const PlayerOptions& options) {
    std::unique_ptr<PlayerScreen> screen(new PlayerScreen(options));
    if (options.headless || !host::Window::DisplayAvailable()) {
        // Loading the GL driver takes longer than the whole boot before the first draw; it runs meanwhile.
        host::GraphicsDevice::CreateInBackground();
        return screen;
    }
    host::WindowSettings settings;
    settings.title = "resident";
    settings.width = screen->width();
    settings.height = screen->height();
    std::string error;
    screen->window_ = host::Window::Open(settings, &error);
    // Not fatal: the screen is returned without a window and Attach takes the offscreen path.
    if (!screen->window_)
        std::fprintf(stderr, "resident-player: no window (%s); drawing offscreen instead\n", error.c_str());
    return screen;
}

PlayerScreen::PlayerScreen(const PlayerOptions& options) : options_(options) {}

PlayerScreen::~PlayerScreen() {
    // A run that ends before its first draw (an unknown scene, say) must not
    // exit while the driver still loads.
    host::GraphicsDevice::WaitForBackgroundCreation();
    // The hook's function holds `this`, so it must be gone before the members are.
    if (engine_ && captureHook_) engine_->RemoveFrameHook(captureHook_);
    terminal_.reset();
    if (window_) window_->Detach();
}

void PlayerScreen::Attach(host::Engine& engine) {
    engine_ = &engine;
    if (window_) {
        window_->Attach(engine);
    } else {
        host::Screen::SetResolution(width(), height());
        engine.Service<host::RenderPipeline>().SetScreenSize(width(), height());
    }
    TerminalViewOptions view;
    view.yes = options_.yes;
    // In a window the box waits for a click; the terminal keeps showing the progress.
    view.prompts = !window_;
    view.inPlace = ::isatty(STDOUT_FILENO) == 1;
    // A terminal shows typed answers itself; piped input does not, so the view has to print them.
    view.echoAnswers = ::isatty(STDIN_FILENO) != 1;
    // Asks on every call, so a resized terminal is noticed; 0 means the width is unknown, as when
    // stdout is a file.
    view.columns = [] {
        winsize size{};
        return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? static_cast<int>(size.ws_col) : 0;
    };
    // Log lines on the same terminal would break into the lines it rewrites.
    if (view.inPlace && ::isatty(STDERR_FILENO) == 1) {
        logFile_ = host::Application::persistentDataPath() / "player.log";
        host::Log::SetConsoleFile(logFile_.string());
        std::printf("resident-player: the log goes to %s\n", logFile_.c_str());
    }
    terminal_ = std::make_unique<TerminalView>(
        engine, view,
        [](const std::string& text) {
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        },
        StandardInput());
    // Leaving here means Capture is hooked only with a positive interval, so its remainder cannot
    // divide by zero.
    if (options_.screenshotEvery <= 0) return;
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotDir, ec);
    if (ec) {
        std::fprintf(stderr, "resident-player: cannot create %s: %s; no frames will be written\n",
                     options_.screenshotDir.c_str(), ec.message().c_str());
        return;
    }
    captureHook_ = engine.AddFrameHook(host::FramePhase::EndOfFrame, [this, &engine] { Capture(engine); });
}

void PlayerScreen::Capture(host::Engine& engine) {
    // Counts from 1, so an interval of 30 writes frames 30, 60 and so on, not the first.
    if (++frames_ % options_.screenshotEvery != 0) return;
    const auto path = std::filesystem::path(options_.screenshotDir) / FrameName(frames_);
    try {
        tools::WriteFile(path, engine.Service<host::RenderPipeline>().screen().ReadPixels().EncodePng());
        ++written_;
    } catch (const std::exception& e) {
        // A failed write costs one picture, not the run, and is left out of written_.
        host::Log::Warning(std::string("[Player] ") + e.what());
    }
}

// Does nothing if Attach was not reached.
void PlayerScreen::Finish() {
    if (terminal_) terminal_->Finish();
}

}  // namespace resident::player

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/app/Application.h"
#include "host/app/RuntimePlatform.h"
#include "host/log/Log.h"
#include "host/prefs/Preferences.h"
#include "host/scene/Engine.h"
#include "player/BootOptions.h"
#include "player/FirstFrameReport.h"
#include "player/PlayerLanguage.h"
#include "player/PlayerOptions.h"
#include "player/PlayerScreen.h"
#include "player/QuitControl.h"
#include "player/RunReport.h"
#include "registry/RegistrationHooks.h"
#include "tools/lib/FloatingTextDemo.h"

namespace resident {

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The packaged application folder: the option, the environment, then where
// an installed player has it (relative to its own location, so a moved prefix
// still works), then the demo's in the build tree, then the source tree the
// player was built from.
fs::path FindAppDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("RESIDENT_APP_DIR"); env && *env) return env;
    const fs::path exeDir = ExecutableDir();
    for (const fs::path& candidate : {exeDir / "../share/resident/app", exeDir / "app"})
        if (fs::is_directory(candidate)) return fs::weakly_canonical(candidate);
    if (fs::is_directory(player::DemoAppDir())) return player::DemoAppDir();
    return fs::path(RESIDENT_SOURCE_APP_DIR);
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "resident";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/resident";
    return fs::temp_directory_path() / "resident";
}

bool LoadFirstScene(host::SceneManager& scenes, const std::string& scene) {
    if (scene.empty()) return scenes.LoadScene(0);
    if (scene.find_first_not_of("0123456789") != std::string::npos) return scenes.LoadScene(scene);
    int index = -1;  // an index too large for int is just an unknown scene
    auto parsed = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    return parsed.ec == std::errc() && scenes.LoadScene(index);
}

int Refuse(const std::string& error) {
    std::fprintf(stderr, "resident-player: %s\n", error.c_str());
    return 2;
}

// The data folder, created if need be; empty (after saying why) when it cannot be.
std::optional<fs::path> PrepareDataDir(const player::PlayerOptions& options) {
    fs::path dataDir = options.dataDir.empty() ? DefaultDataDir() : fs::path(options.dataDir);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!ec) return dataDir;
    std::fprintf(stderr, "resident-player: cannot create the data folder %s: %s (choose another with --data-dir)\n",
                 dataDir.c_str(), ec.message().c_str());
    return std::nullopt;
}

void ConfigureApplication(const player::PlayerOptions& options, host::RuntimePlatform platform,
                          const fs::path& dataDir) {
    host::ApplicationSettings settings;
    settings.platform = platform;
    // What the server list's version gate compares with the newest version.
    settings.version = RESIDENT_VERSION;
    settings.dataPath = dataDir;
    settings.persistentDataPath = dataDir;
    settings.streamingAssetsPath = FindAppDir(options.appDir);
    host::Application::Configure(settings);
    host::Preferences::Open(dataDir);
}

int RenderFloatingText(const std::string& png) {
    std::string error;
    if (!Game::FloatingText::RenderFloatingTextDemo(png, &error)) {
        std::fprintf(stderr, "resident-player: cannot render floating text: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", png.c_str());
    return 0;
}

struct RunSummary {
    int frames = 0;
    double seconds = 0;
    int signal = 0;
    std::string logPlace;
};

// The one closing line of a run, however it ended.
void SayGoodbye(const RunSummary& run) {
    std::string how;
    if (run.signal == SIGINT) how = " (Ctrl-C)";
    if (run.signal == SIGTERM) how = " (SIGTERM)";
    std::printf("resident-player: stopped%s after %d frames in %.1f s; the log is in %s\n", how.c_str(), run.frames,
                run.seconds, run.logPlace.c_str());
    std::fflush(stdout);
}

// Boots the first scene and runs the frame loop until it is asked to stop;
// empty (after listing the scenes there are) when the scene is unknown. The
// application, its preferences and the platform belong to the engine, so it
// comes first; its end saves the preferences.
std::optional<RunSummary> RunFirstScene(const player::PlayerOptions& options, host::RuntimePlatform platform,
                                        const fs::path& dataDir) {
    // The content server outlives the engine, whose HTTP connections to it close first.
    player::PlayerBoot boot;
    // The window's context must be the GPU device's before anything draws.
    auto screen = player::PlayerScreen::Open(options);
    host::Engine engine;
    engine.uncapped = options.uncapped;
    ConfigureApplication(options, platform, dataDir);
    screen->Attach(engine);
    // The start-up hooks (component types, SDK adapters by kind) run before the first scene loads.
    RegistrationHooks::RunAll();
    if (!options.language.empty()) {
        std::string error;
        if (!player::ChooseLanguage(options.language, error)) {
            Refuse(error);
            return std::nullopt;
        }
    }
    if (!boot.Prepare(options, engine.scenes())) return std::nullopt;
    player::RunReport report(engine, boot.contentOrigin(), options.progressTrace);
    // After the screen's own end-of-frame hook, which presents the frame.
    player::FirstFrameReport firstFrame(engine, options.firstFrameFd);
    if (!LoadFirstScene(engine.scenes(), options.scene)) {
        std::fprintf(stderr, "resident-player: no built-in scene '%s'; the player has:", options.scene.c_str());
        for (int i = 0; i < engine.scenes().sceneCountInBuildSettings(); ++i) {
            const std::string name(engine.scenes().NameOf(i));
            std::fprintf(stderr, "%s %d %s", i == 0 ? "" : ",", i, name.c_str());
        }
        std::fprintf(stderr, " (give --scene a name or an index)\n");
        return std::nullopt;
    }
    player::QuitControl quit(engine);
    const auto start = std::chrono::steady_clock::now();
    RunSummary run;
    run.frames = engine.Run(options.frames);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.signal = quit.signal();
    run.logPlace = screen->logPlace();
    screen->Finish();
    std::fputs(report.Summary().c_str(), stdout);
    std::fflush(stdout);
    return run;
}

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = player::ParsePlayerOptions(args, error);
    if (!options) return Refuse(error);
    if (options->help) {
        std::fputs(player::PlayerUsage().c_str(), stdout);
        return 0;
    }
    auto platform = host::ParseRuntimePlatform(options->platform, error);
    if (!platform) return Refuse(error);
    // The demo runs an engine of its own and needs neither the data folder nor the application.
    if (!options->floatingTextPng.empty()) return RenderFloatingText(options->floatingTextPng);
    // A named folder that is not there would boot the bare heartbeat scene, which looks like a bug of the player.
    if (!options->appDir.empty() && !fs::is_directory(options->appDir))
        return Refuse("the application folder " + options->appDir + " is not a folder (--app)");
    auto dataDir = PrepareDataDir(*options);
    if (!dataDir) return 1;

    const std::optional<RunSummary> run = RunFirstScene(*options, *platform, *dataDir);
    if (!run) return 2;
    SayGoodbye(*run);
    return 0;
}

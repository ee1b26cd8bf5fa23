#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/RuntimePlatform.h"
#include "host/app/SystemLanguage.h"

namespace resident::host {

// What the application is and where its folders are, chosen at start-up.
struct ApplicationSettings {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // Also true whenever `platform` is an editor platform.
    bool isEditor = false;
    std::string version = "1.0";
    std::string productName = "resident";
    std::string identifier = "local.resident";
    std::string companyName = "resident";
    // The application's read-only data.
    std::filesystem::path dataPath;
    // Writable storage that survives updates: preferences, downloads, caches.
    std::filesystem::path persistentDataPath;
    // The packaged-files root: the application folder beside the player.
    std::filesystem::path streamingAssetsPath;
    // Scratch space; empty means "<system temp>/<companyName>/<productName>".
    std::filesystem::path temporaryCachePath;
    // Empty means "read it from the environment".
    std::optional<SystemLanguage> systemLanguage;
    bool runInBackground = false;
};

// Facts about the running application and the calls that act on the
// application as a whole (quit, open a web page). They belong to the running
// engine: every engine starts with default settings until Configure, and
// using them without an engine throws InvalidOperationError.
class Application {
public:
    // Replaces the settings and forgets what was recorded since the last
    // call (quit request, opened addresses).
    static void Configure(ApplicationSettings settings);
    static const ApplicationSettings& settings();
    // Grows with every Configure, so what was read from the packaged files of
    // earlier settings can tell that it is stale.
    static std::uint64_t configuration();

    static RuntimePlatform platform();
    static const std::string& version();
    static const std::string& productName();
    static const std::string& identifier();
    static const std::string& companyName();
    static bool isEditor();
    // True while an engine is running frames and playing (not an editor's edit mode).
    static bool isPlaying();
    static bool isMobilePlatform();

    static const std::filesystem::path& dataPath();
    static const std::filesystem::path& persistentDataPath();
    static const std::filesystem::path& streamingAssetsPath();
    static std::filesystem::path temporaryCachePath();

    // The running engine's target.
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);

    static bool runInBackground();
    static void setRunInBackground(bool run);

    static SystemLanguage systemLanguage();

    // Asks the running engine to stop after this frame.
    static void Quit();
    static bool quitRequested();

    // Records the address (the most recent ones stay readable) and, on the
    // Linux desktop with RESIDENT_OPEN_URLS=1 and a display, hands it to
    // xdg-open. Tests never launch anything.
    static void OpenURL(std::string_view url);
    static const std::vector<std::string>& openedURLs();
    static constexpr std::size_t kOpenedUrlsKept = 32;

    // A file of the packaged-files root, by a relative '/' path; empty (and a
    // warning) for paths that would leave the root.
    static std::optional<std::string> ReadPackagedFile(std::string_view relativePath);
    static bool PackagedFileExists(std::string_view relativePath);
};

}  // namespace resident::host

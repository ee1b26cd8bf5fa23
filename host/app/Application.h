#pragma once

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

// Process-wide facts about the running application and the calls that act on
// the application as a whole (quit, open a web page).
class Application {
public:
    // Replaces the settings and forgets what earlier runs recorded (quit
    // request, opened addresses, the remembered frame rate).
    static void Configure(ApplicationSettings settings);
    static const ApplicationSettings& settings();

    static RuntimePlatform platform();
    static const std::string& version();
    static const std::string& productName();
    static const std::string& identifier();
    static const std::string& companyName();
    static bool isEditor();
    // True while an engine is running frames.
    static bool isPlaying();
    static bool isMobilePlatform();

    static const std::filesystem::path& dataPath();
    static const std::filesystem::path& persistentDataPath();
    static const std::filesystem::path& streamingAssetsPath();
    static std::filesystem::path temporaryCachePath();

    // Reads and writes the running engine's target; without an engine the
    // value is remembered (and read back) until Configure.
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

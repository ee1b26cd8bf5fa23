#pragma once

#include <cstdlib>
#include <filesystem>

#include "host/app/Application.h"
#include "host/prefs/Preferences.h"
#include "registry/GameConfig.h"
#include "startup/GameMgr.h"
#include "support/EngineFixture.h"

namespace resident::startup_test {

inline std::filesystem::path SourceAppFolder() {
    const char* root = std::getenv("RESIDENT_SOURCE_DIR");
    if (root) return std::filesystem::path(root) / "app";
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "app";
}

// Runs a test inside another working directory and always comes back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// An engine with the repository's application folder packaged and
// preferences in the test's data folder.
class StartupFixture : public host::test::EngineFixture {
protected:
    StartupFixture() {
        host::ApplicationSettings settings;
        settings.streamingAssetsPath = SourceAppFolder();
        settings.dataPath = dataDir() / "Data";
        settings.persistentDataPath = dataDir();
        Configure(std::move(settings));
    }

    // A controller that starts fetches content from the package setting's
    // address: in a test that is a loopback port nobody listens on, never the
    // packaged (remote) one.
    static void KeepContentOnLoopback() {
        auto setting = std::make_shared<GamePackageSetting>(*GameConfig::GamePackageSetting());
        setting->ServerListFileUrl = "http://127.0.0.1:1/";
        GameConfig::OverrideGamePackageSetting(std::move(setting));
    }

    void Configure(host::ApplicationSettings settings) { host::Application::Configure(std::move(settings)); }
};

}  // namespace resident::startup_test

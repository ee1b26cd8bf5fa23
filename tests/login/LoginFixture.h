#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CoroutineMgr.h"
#include "core/NotificationCentre.h"
#include "host/app/Application.h"
#include "host/log/LogCapture.h"
#include "host/scene/SceneObject.h"
#include "registry/GameRegistry.h"
#include "sdk/IStatisticSDK.h"
#include "sdk/StatisticSDKDouble.h"
#include "sdk/StatisticSDKMgr.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::login_test {

namespace fs = std::filesystem;

inline fs::path SourceAppFolder() {
    const char* root = std::getenv("RESIDENT_SOURCE_DIR");
    if (root) return fs::path(root) / "app";
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "app";
}

inline void WriteFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The phases of "ks_game_star" the statistics manager fans out, with their
// extra properties.
class PhaseRecorder : public sdk_test::StatisticSDKDouble {
public:
    std::vector<SDKEventProperties> events;
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.at("game_star_phase"));
        return out;
    }

    void EventTrack(const std::string& key, const SDKEventProperties& info) override {
        if (key == "ks_game_star") events.push_back(info);
    }
    std::optional<std::string> StatisticSDKName() const override { return "PhaseRecorder"; }
};

// An engine whose application folder is a copy of the repository's with a
// package setting that points the server list at a loopback server, and the
// registry's notification centre, routine runner and statistics manager on a
// "GameMgr" object, as the start-up controller leaves them.
class LoginFixture : public host::test::EngineFixture {
protected:
    static constexpr const char* kServerListPath = "/data/develop/ServerList.json";
    static constexpr const char* kApplicationVersion = "1.4.0";

    explicit LoginFixture(host::RuntimePlatform platform = host::RuntimePlatform::Android) {
        fs::copy(SourceAppFolder(), app_.path() / "app", fs::copy_options::recursive);
        host::ApplicationSettings settings;
        settings.platform = platform;
        settings.version = kApplicationVersion;
        settings.streamingAssetsPath = app_.path() / "app";
        settings.persistentDataPath = dataDir();
        settings.dataPath = dataDir() / "Data";
        host::Application::Configure(std::move(settings));
        SetPackage("cn", "android_pt");

        root = host::SceneObject::Create("GameMgr");
        host::SceneObject::DontDestroyOnLoad(root);
        GameRegistry::RootSceneObject = root;
        nc = root->AddComponent<NotificationCentre>();
        GameRegistry::NC = nc;
        coroutines = root->AddComponent<CoroutineMgr>();
        GameRegistry::CoroutineMgr = coroutines;
        auto* statistics = root->AddComponent<StatisticSDKMgr>();
        GameRegistry::StatisticSDKMgr = statistics;
        recorder = root->AddComponent<PhaseRecorder>();
        statistics->AddSDK(recorder);
    }

    // The engine goes first: its HTTP client lets go of the kept connections,
    // so the server stops without waiting for them to time out.
    ~LoginFixture() override { ShutDown(); }

    // Packages the application folder with this area and channel, the server
    // list on the loopback server; configuring again drops what was read before.
    void SetPackage(const std::string& area, const std::string& channel) {
        WriteFile(app_.path() / "app" / "Configs" / "GamePackageSetting.json",
                  R"({"Area":")" + area + R"(","ChannelId":")" + channel +
                      R"(","Platform":"android","ResourcesKey":"main","ServerListFileUrl":")" + server.url("/data/") +
                      R"(","ServerListFileName":"develop/ServerList.json"})");
        host::Application::Configure(host::Application::settings());
    }

    // Frames until `done` holds, letting the HTTP client wait between them.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return host::test::RunFramesUntil([&] { Step(); }, done, seconds);
    }

    // The milestones written so far, in order.
    std::vector<std::string> Milestones() const {
        std::vector<std::string> out;
        for (const auto& line : log_().lines(host::LogLevel::Info)) {
            auto start = line.find("State(");
            if (start == std::string::npos || line.find("[Timer]") == std::string::npos) continue;
            start += 6;
            out.push_back(line.substr(start, line.rfind(") time") - start));
        }
        return out;
    }

    host::test::TestHttpServer server;
    host::SceneObject* root = nullptr;
    NotificationCentre* nc = nullptr;
    CoroutineMgr* coroutines = nullptr;
    PhaseRecorder* recorder = nullptr;

private:
    const host::LogCapture& log_() const { return const_cast<LoginFixture*>(this)->log(); }
    host::test::TempDir app_;
};

}  // namespace resident::login_test

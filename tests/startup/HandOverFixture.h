#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crates/CratesSettings.h"
#include "host/app/Application.h"
#include "host/crypto/Ed25519.h"
#include "host/crypto/Hasher.h"
#include "host/prefs/Preferences.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "registry/GameConfig.h"
#include "registry/ILoginView.h"
#include "sdk/StatisticSDKDouble.h"
#include "sdk/StatisticSDKMgr.h"
#include "startup/BuiltInSceneList.h"
#include "startup/GameMgr.h"
#include "startup/GlobalEnter.h"
#include "startup/StartupFixture.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"
#include "tools/lib/ContentPacker.h"
#include "tools/lib/MainLogicPacker.h"

namespace resident::startup_test {

namespace fs = std::filesystem;

inline fs::path SourceRoot() {
    return SourceAppFolder().parent_path();
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// True when the process maps any byte of a main-logic memory file.
inline bool MainLogicImageMapped() {
    return ReadFile("/proc/self/maps").find("memfd:resident-main-logic") != std::string::npos;
}

// The login view as the controller sees it: it records what it is asked and
// closes a box only when the test says so.
class RecordingLoginView final : public host::Component, public ILoginView {
public:
    struct Box {
        std::string title, content, confirm, cancel;
        std::function<void(bool)> callback;
        bool open = true;
    };
    std::vector<Box> boxes;
    int initials = 0;

    void Initial() override { ++initials; }
    void ShowMessageBox(std::string title, std::string content, std::string confirmName, std::string cancelName,
                        std::function<void(bool)> callback) override {
        boxes.push_back(
            {std::move(title), std::move(content), std::move(confirmName), std::move(cancelName), std::move(callback)});
    }
    bool HasOpenBox() const { return !boxes.empty() && boxes.back().open; }
    void Confirm() {
        Box& box = boxes.back();
        box.open = false;
        box.callback(true);
    }
    // Becomes the live view, as the real one does at its creation.
    static RecordingLoginView* Create() {
        auto* object = host::SceneObject::Create("LoginView");
        host::SceneObject::DontDestroyOnLoad(object);
        auto* view = object->AddComponent<RecordingLoginView>();
        GameMgr::LoginViewInstance = host::Ref<ILoginView>(view, view->lifeState());
        return view;
    }
};

// An analytics adapter that keeps the start-up phases it was sent.
class PhaseRecorder final : public sdk_test::StatisticSDKDouble {
public:
    std::vector<std::string> phases;
    void EventTrack(const std::string& key, const SDKEventProperties& info) override {
        if (key == GameMgr::GameStarEvent) phases.push_back(info.at(std::string(GameMgr::GameStarPhaseKey)));
    }
};

// The main-logic assets of the demo module, which a test may spoil before
// they are packed.
struct MainLogicContent {
    std::vector<crates::pack::MainLogicAsset> assets;
    crates::pack::MainLogicAsset& Find(std::string_view name) {
        for (auto& asset : assets)
            if (asset.path.find(name) != std::string::npos) return asset;
        throw std::out_of_range(std::string(name));
    }
    void Drop(std::string_view name) {
        std::erase_if(assets, [&](const auto& a) { return a.path.find(name) != std::string::npos; });
    }
};

// The demo's content and its real main-logic module packed by the content
// packer, served on loopback as the CDN layout the package setting points at,
// with the application folder the packer wrote and the scenes it lists.
class HandOverFixture : public host::test::EngineFixture {
public:
    // The application folder trusts another key than the one the main logic
    // was signed with; the content (its version file) is signed with that key.
    void ReplaceKeyInAppFolder() {
        const auto other = host::crypto::Ed25519GenerateKeyPair();
        WriteFile(KeyFile(), host::crypto::ToHex(other.privateKey));
        WriteFile(AppFolder() / "GameMain.pub", host::crypto::Ed25519PublicKeyToPem(other.publicKey));
    }

protected:
    HandOverFixture() {
        fs::copy(SourceAppFolder(), temp_.path() / "app", fs::copy_options::recursive);
        fs::copy(SourceRoot() / "demo/content", temp_.path() / "source", fs::copy_options::recursive);
        host::ApplicationSettings settings;
        settings.streamingAssetsPath = temp_.path() / "app";
        settings.dataPath = dataDir() / "Data";
        settings.persistentDataPath = dataDir();
        host::Application::Configure(std::move(settings));
        host::Preferences::Open(dataDir());
        crates::pack::MainLogicPacker::GenerateKey(KeyFile());
        GlobalEnter::RegisterTypes();
        BuiltInSceneList::Register(engine().scenes());
        auto setting = std::make_shared<GamePackageSetting>(*GameConfig::GamePackageSetting());
        setting->ServerListFileUrl = server_.url("/");
        GameConfig::OverrideGamePackageSetting(setting);
    }

    fs::path KeyFile() const { return temp_.path() / "content.key"; }
    fs::path AppFolder() const { return temp_.path() / "app"; }

    // The module split, recorded and signed as resident-pack does it.
    MainLogicContent MainLogic(int parts = 3) {
        return {crates::pack::MainLogicPacker::Pack(RESIDENT_DEMO_MODULE, parts, KeyFile(), AppFolder())};
    }

    // Packs the content with these main-logic assets and serves it.
    void Serve(const MainLogicContent& mainLogic) {
        for (const auto& asset : mainLogic.assets)
            WriteFile(temp_.path() / "source" / asset.path, host::crypto::AsText(asset.data));
        crates::pack::PackOptions options;
        options.source = temp_.path() / "source";
        options.cdn = temp_.path() / "cdn";
        options.app = AppFolder();
        options.versionFileName = "versions_dev_windows.json";
        options.signingKey = KeyFile();
        crates::pack::ContentPacker::Pack(options);
        for (const auto& entry : fs::recursive_directory_iterator(options.cdn))
            if (entry.is_regular_file())
                server_.AddFile("/main/bundles-windows/" + fs::relative(entry.path(), options.cdn).generic_string(),
                                ReadFile(entry.path()));
    }

    void AllowDevelopmentBuilds() {
        WriteFile(AppFolder() / "Configs/MainLogicSetting.json", R"({"AllowDevelopmentBuilds": true})");
    }

    // Loads a built-in scene and runs its first frame.
    void Boot(std::string_view scene) {
        ASSERT_TRUE(engine().scenes().LoadScene(scene));
        Step();
        if (GameMgr::StatisticSDKMgr) GameMgr::StatisticSDKMgr->AddSDK(&phases());
    }

    PhaseRecorder& phases() {
        if (!recorder_) recorder_ = host::SceneObject::Create("PhaseRecorder")->AddComponent<PhaseRecorder>();
        host::SceneObject::DontDestroyOnLoad(&recorder_->sceneObject());
        return *recorder_;
    }

    // Frames (1/60 s each on the manual clock) until `done` or `seconds` of real time.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        return host::test::RunFramesUntil([&] { Step(); }, done, seconds);
    }

    bool EntryStarted() { return log().Contains("[Demo] main logic started"); }

    // The milestones in the order they were written.
    std::vector<std::string> Milestones() {
        std::vector<std::string> out;
        for (const auto& line : log().lines(host::LogLevel::Info)) {
            const auto at = line.find("State(");
            if (line.find("[Timer][NativeGame]") == std::string::npos || at == std::string::npos) continue;
            out.push_back(line.substr(at + 6, line.find(") time") - at - 6));
        }
        return out;
    }

    std::vector<std::string> LoadFailures() {
        std::vector<std::string> out;
        for (const auto& line : log().lines(host::LogLevel::Error))
            if (line.starts_with("加载 DLL 分片或解压失败: ")) out.push_back(line);
        return out;
    }

    host::test::TempDir temp_;
    host::test::TestHttpServer server_;
    PhaseRecorder* recorder_ = nullptr;
};

}  // namespace resident::startup_test

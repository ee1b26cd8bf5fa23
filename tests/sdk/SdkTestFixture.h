#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/NotificationCentre.h"
#include "host/android/AndroidJava.h"
#include "host/android/SimulatedAndroid.h"
#include "host/android/SimulatedPublisherActivity.h"
#include "host/app/Application.h"
#include "host/prefs/Preferences.h"
#include "host/scene/SceneObject.h"
#include "registry/GameConfig.h"
#include "sdk/AdSDKMgr.h"
#include "sdk/LoginSDKMgr.h"
#include "sdk/ParapetSupportAndroid.h"
#include "sdk/PaySDKMgr.h"
#include "sdk/QuillonAppSDK.h"
#include "sdk/SdkSettings.h"
#include "sdk/StatisticSDKMgr.h"
#include "sdk/ThinkingStatisticSDK.h"
#include "sdk/WhatTheFuckSDKMgr.h"
#include "startup/GameMgr.h"
#include "support/EngineFixture.h"

namespace resident::sdk_test {

inline std::filesystem::path SourceAppFolder() {
    const char* root = std::getenv("RESIDENT_SOURCE_DIR");
    if (root) return std::filesystem::path(root) / "app";
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "app";
}

// The resident registry as the controller leaves it before the platform
// start (its scene object with the notification centre and the five SDK
// managers), an Android application folder whose package channel the test
// picks, preferences in the data folder, and a scripted Java side.
class SdkFixture : public host::test::EngineFixture {
protected:
    explicit SdkFixture(
        host::android::SimulatedAndroidSettings native = host::android::SimulatedAndroidSettings::Responsive()) {
        std::filesystem::copy(SourceAppFolder(), app_.path() / "app", std::filesystem::copy_options::recursive);
        host::ApplicationSettings settings;
        settings.platform = host::RuntimePlatform::Android;
        settings.streamingAssetsPath = app_.path() / "app";
        settings.persistentDataPath = dataDir();
        settings.dataPath = dataDir() / "Data";
        host::Application::Configure(std::move(settings));
        SetChannel("android_pt");
        android = host::android::SimulatedAndroid::Install(std::move(native));

        root = host::SceneObject::Create("GameMgr");
        host::SceneObject::DontDestroyOnLoad(root);
        GameMgr::RootSceneObject = root;
        nc = root->AddComponent<NotificationCentre>();
        GameMgr::NC = nc;
        GameMgr::PaySDKMgr = root->AddComponent<PaySDKMgr>();
        GameMgr::LoginSDKMgr = root->AddComponent<LoginSDKMgr>();
        GameMgr::StatisticSDKMgr = root->AddComponent<StatisticSDKMgr>();
        GameMgr::AdSDKMgr = root->AddComponent<AdSDKMgr>();
        GameMgr::WhatTheFuckSDKMgr = root->AddComponent<WhatTheFuckSDKMgr>();
    }

    // Packages the application folder with this channel; configuring the
    // application again makes what was read from the old file stale.
    void SetChannel(const std::string& channel) {
        std::ofstream(app_.path() / "app" / "Configs" / "GamePackageSetting.json")
            << R"({"Area":"cn","ChannelId":")" << channel << R"(","Platform":"android","ResourcesKey":"dev"})";
        host::Application::Configure(host::Application::settings());
    }

    // Payloads posted under `key` from now on.
    std::shared_ptr<std::vector<std::shared_ptr<NotifyTable>>> Record(const std::string& key) {
        auto seen = std::make_shared<std::vector<std::shared_ptr<NotifyTable>>>();
        nc->Add(host::Owner::Plain(seen.get()), key, std::function<void(Notify&)>([seen](Notify& notify) {
                    seen->push_back(notify.data ? notify.data : NotifyTable::Make());
                }));
        return seen;
    }

    host::android::SimulatedPublisherActivity& activity() { return android->activity(); }

    std::shared_ptr<host::android::SimulatedAndroid> android;
    host::SceneObject* root = nullptr;
    NotificationCentre* nc = nullptr;

private:
    host::test::TempDir app_;
};

}  // namespace resident::sdk_test

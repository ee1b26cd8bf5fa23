/*
 * Runs the SDK start-up and carries messages between SDK adapters and game logic. The start-up
 * reads the table of registered adapter types, turns each into a component on its own scene object
 * and gives it to the manager of its kind. Only then are the statistics adapters, save data,
 * device info, audio and utility SDKs started, in that order. The notification functions work
 * separately from this and depend on the notification centre in GameRegistry.
 */
#include "sdk/PlatformServices.h"

#include <exception>
#include <map>
#include <stdexcept>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/INotificationCentre.h"
#include "core/LogMgr.h"
#include "host/app/Application.h"
#include "host/app/Screen.h"
#include "host/log/Log.h"
#include "host/text/Format.h"
#include "host/time/Time.h"
#include "registry/GameRegistry.h"
#include "resources/AudioMgr.h"
#include "sdk/AdSDKMgr.h"
#include "sdk/LoginSDKMgr.h"
#include "sdk/LoginSDK_Kestrel.h"
#include "sdk/PaySDKMgr.h"
#include "sdk/StatisticSDKMgr.h"
#include "sdk/WhatTheFuckSDKMgr.h"

namespace resident {

namespace {

void Milestone(std::string_view state) {
    LogMgr::LogTimeToLocalServer(state);
}

std::string PlatformName(host::RuntimePlatform platform) {
    switch (platform) {
        case host::RuntimePlatform::Android:
            return "android";
        case host::RuntimePlatform::IPhonePlayer:
            return "ios";
        case host::RuntimePlatform::WindowsPlayer:
            return "windows";
        case host::RuntimePlatform::WebGLPlayer:
            return "webgl";
        // Platforms without a case of their own, not just the editor, are reported as "editor".
        default:
            return "editor";
    }
}

}  // namespace

void PlatformServices::InitialPlatformServices() {
    double started = host::Time::realtimeSinceStartupAsDouble();
    Milestone("SDK Initial Start");

    // The default login adapter is added only when no other is registered, and before the table is
    // checked and read, so that it passes through the same steps as the rest.
    if (!HasLoginAdapter()) LoginSDK_Kestrel::RegisterDefault();
    // A duplicate ends the start-up here: no adapter is created, no manager is started and the
    // finishing milestone is not written.
    if (HasDuplicateTypes()) return;

    CreateAdapters();
    // A standard exception from the statistics start is logged and goes no further, so the save
    // data, audio and utility SDKs still get their start.
    try {
        if (GameRegistry::StatisticSDKMgr) GameRegistry::StatisticSDKMgr->Initial();
    } catch (const std::exception& e) {
        host::Log::Exception(e.what(), host::Log::CurrentStackTrace());
    }
    FillSaveDate();
    DeviceInfo::Initial();
    StartAudioManager();
    if (GameRegistry::WhatTheFuckSDKMgr) GameRegistry::WhatTheFuckSDKMgr->Initial();

    Milestone("SDK Initial Finished");
    // The clock counts in seconds, so a start that took 0.25 s is logged as 250.0ms.
    double elapsedMs = (host::Time::realtimeSinceStartupAsDouble() - started) * 1000.0;
    host::Log::Info(host::Format("[GameMgr] InitialPlatformServices {0:f1}ms", elapsedMs));
}

void PlatformServices::StartAudioManager() {
    if (StartAudio) {
        StartAudio();
        return;
    }
    if (GameRegistry::AudioMgr) GameRegistry::AudioMgr->Initial();
}

bool PlatformServices::HasLoginAdapter() {
    // A Login entry with an empty type list does not count as an adapter.
    for (const auto& [kind, types] : GameRegistry::SDKDic())
        if (kind == GameSDKType::Login && !types.empty()) return true;
    return false;
}

bool PlatformServices::HasDuplicateTypes() {
    std::vector<std::string> order;
    std::map<std::string, int, std::less<>> counts;
    // Counting runs across all kinds together, so one type name under both Login and Payment
    // reaches 2 and is a duplicate, just like a name listed twice under one kind. The order list
    // takes a name only at its first sighting, which gives one error line per name in table order.
    for (const auto& [kind, types] : GameRegistry::SDKDic())
        for (const auto& type : types)
            if (counts[type]++ == 0) order.push_back(type);
    bool found = false;
    for (const auto& type : order) {
        if (counts[type] < 2) continue;
        found = true;
        host::Log::Error("[GameMgr] Type(" + type +
                         ")包含多个不同的sdk类型正常人handle不住，bug满sky飞。放弃fantasy学习QuillonAppSDK进行拆分");
    }
    return found;
}

void PlatformServices::CreateAdapters() {
    // A copy: an adapter's creation may register further types.
    const GameRegistry::SDKTable table = GameRegistry::SDKDic();
    for (const auto& [kind, types] : table) {
        for (const auto& type : types) {
            switch (kind) {
                case GameSDKType::None:
                    break;
                case GameSDKType::Ad:
                    // The adapter is created inside the manager check, here and in the cases
                    // below, so a kind without its manager leaves no scene object behind.
                    if (GameRegistry::AdSDKMgr) GameRegistry::AdSDKMgr->AddSDK(InitialSDK<IAdSDK>(type));
                    break;
                case GameSDKType::Payment:
                    if (GameRegistry::PaySDKMgr) GameRegistry::PaySDKMgr->AddSDK(InitialSDK<IPaySDK>(type));
                    break;
                case GameSDKType::Login:
                    if (GameRegistry::LoginSDKMgr) GameRegistry::LoginSDKMgr->AddSDK(InitialSDK<ILoginSDK>(type));
                    break;
                case GameSDKType::Statistic:
                    if (GameRegistry::StatisticSDKMgr)
                        GameRegistry::StatisticSDKMgr->AddSDK(InitialSDK<IStatisticSDK>(type));
                    break;
                case GameSDKType::WhatTheFuck:
                    if (GameRegistry::WhatTheFuckSDKMgr)
                        GameRegistry::WhatTheFuckSDKMgr->AddSDK(InitialSDK<IWhatTheFuckSDK>(type));
                    break;
                default:
                    // Nothing in this class catches this, so an unlisted kind stops the whole
                    // start-up. A new GameSDKType value needs a case above.
                    throw std::out_of_range("sdk: " + std::to_string(static_cast<std::int32_t>(kind)));
            }
        }
    }
}

host::Component* PlatformServices::CreateAdapter(std::string_view type) {
    // Without a root object the parent is null and the adapter's object is created with no parent.
    host::Transform* parent = GameRegistry::RootSceneObject ? &GameRegistry::RootSceneObject->transform() : nullptr;
    host::SceneObject* object = host::SceneObject::Create("New Game Object", parent);
    host::Component* component = SDKAdapterTypes::Add(type, *object);
    if (!component) host::Log::Error("[GameMgr] Type(" + std::string(type) + ") is not a known SDK adapter type");
    return component;
}

void PlatformServices::FillSaveDate() {
    auto& saveDate = GameRegistry::SaveDate;
    saveDate["platform"] = PlatformName(host::Application::platform());
    saveDate["osVersion"] = "";
    saveDate["envVersion"] = "";
    saveDate["sdkVersion"] = "";
    saveDate["appVersion"] = host::Application::version();
    saveDate["screenWidth"] = std::to_string(host::Screen::width());
    saveDate["screenHeight"] = std::to_string(host::Screen::height());
}

std::string PlatformServices::GetSDKChannelId() {
    return GameRegistry::SDKChannelId;
}

void PlatformServices::PostSDKError(const std::string& sdkName, const std::string& eventName,
                                    std::shared_ptr<NotifyTable> table) {
    try {
        if (!table) table = NotifyTable::Make();
        // The values are written into the caller's own table when one is passed, replacing "sdk"
        // and "event" entries already there.
        table->Set("sdk", sdkName);
        table->Set("event", eventName);
        // Thrown only to reach the catch below: a missing notification centre is logged, and the
        // caller, often itself handling a failure, sees no exception.
        if (!GameRegistry::NC) throw std::logic_error("the notification centre is not there");
        GameRegistry::NC->Post("SDK_Error", std::move(table));
    } catch (const std::exception& e) {
        host::Log::Exception(e);
    }
}

void PlatformServices::SDK_AddNC(host::SceneObject* go, const std::string& sdkName, SDKAction action) {
    if (!GameRegistry::NC) return;
    // The handler holds its own copies of the name and the action, since it runs after this
    // function has returned. A notification without data or without a text "key" still reaches the
    // action, with an empty key.
    GameRegistry::NC->AddForView(go, sdkName, std::function<void(Notify&)>([sdkName, action](Notify& notify) {
                                     std::string key;
                                     if (notify.data) key = notify.data->Get<std::string>("key").value_or("");
                                     host::Log::Info("[" + sdkName + "] Receive Notification : " + key);
                                     if (action) action(key, notify);
                                 }));
}

void PlatformServices::SDK_PostNCResponse(const std::string& sdkName, const std::string& key,
                                          std::shared_ptr<NotifyTable> table) {
    if (!table) table = NotifyTable::Make();
    // A "key" set by the caller wins over the argument; the response is posted either way.
    if (table->Contains("key"))
        host::Log::Warning("[SDK_PostNCResponse] sdkName: " + sdkName + " 已包含key: " + key + "，不会覆盖这个key");
    else
        table->Set("key", key);
    // The suffix keeps answers apart from requests: a request to "QQGroupSDK" is answered under
    // "QQGroupSDK_Response".
    if (GameRegistry::NC) GameRegistry::NC->Post(sdkName + "_Response", std::move(table));
}

}  // namespace resident

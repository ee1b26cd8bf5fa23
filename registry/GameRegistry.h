#pragma once

#include <array>
#include <chrono>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/math/Vector.h"
#include "host/object/Object.h"
#include "host/scene/Engine.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/Task.h"
#include "registry/GameLogLevel.h"
#include "registry/GameSDKType.h"
#include "registry/ILoginView.h"
#include "registry/RegistrySlot.h"

namespace resident {

namespace host {
class SceneObject;
}

class GameMgr;
class LogMgr;
class UpdateMgr;
class MonitorMgr;
class CoroutineMgr;
class INotificationCentre;
class GameSpriteMgr;
class PoolManager;
class AudioMgr;
class ResMgr;
class PaySDKMgr;
class LoginSDKMgr;
class StatisticSDKMgr;
class AdSDKMgr;
class WhatTheFuckSDKMgr;
class VolumeControl;
class PlanarShaowCamera;
class CameraFollow;

// Anything that loads over several frames and reports how far it got: an asset
// handle or an engine operation (`progress()`), an asset-package operation
// (a `progress` field).
template <class Operation>
concept ProgressSource = requires(const Operation& operation) {
    { operation.isDone() } -> std::convertible_to<bool>;
}
&&(
    requires(const Operation& operation) {
        { operation.progress() } -> std::convertible_to<float>;
    } ||
    requires(const Operation& operation) {
        { operation.progress } -> std::convertible_to<float>;
    });

template <ProgressSource Operation>
float ProgressOf(const Operation& operation) {
    if constexpr (requires { operation.progress(); })
        return static_cast<float>(operation.progress());
    else
        return static_cast<float>(operation.progress);
}

// What the registry holds for one run of the game. It lives as long as the
// engine, so it survives a return to the login scene as the registry must,
// and a new engine (a test) starts from nothing.
struct RegistryState final : host::EngineService {
    // Adapter types registered for one SDK kind, by registered type name.
    using SDKTypeList = std::vector<std::string>;
    // Kinds in insertion order; the creation of adapters walks it in that order.
    using SDKTable = std::vector<std::pair<GameSDKType, SDKTypeList>>;

    explicit RegistryState(host::Engine&) {}
    static SDKTable DefaultSDKDic();

    host::Ref<GameMgr> Instance;
    host::Ref<host::SceneObject> RootSceneObject;
    host::Ref<resident::LogMgr> LogMgr;
    host::Ref<resident::UpdateMgr> UpdateMgr;
    host::Ref<resident::MonitorMgr> MonitorMgr;
    host::Ref<resident::CoroutineMgr> CoroutineMgr;
    host::Ref<INotificationCentre> NC;
    host::Ref<GameSpriteMgr> SpriteMgr;
    host::Ref<resident::PoolManager> PoolManager;
    host::Ref<resident::AudioMgr> AudioMgr;
    host::Ref<resident::ResMgr> ResMgr;
    host::Ref<resident::PaySDKMgr> PaySDKMgr;
    host::Ref<resident::LoginSDKMgr> LoginSDKMgr;
    host::Ref<resident::StatisticSDKMgr> StatisticSDKMgr;
    host::Ref<resident::AdSDKMgr> AdSDKMgr;
    host::Ref<resident::WhatTheFuckSDKMgr> WhatTheFuckSDKMgr;
    host::Ref<resident::VolumeControl> VolumeControl;
    host::Ref<PlanarShaowCamera> ShadowCamera;
    host::Ref<CameraFollow> Follow;
    std::map<std::string, std::string, std::less<>> SaveDate;
    std::chrono::system_clock::time_point ServerTime{};
    double PixelRatio = 0;
    float DefaultRatio = 1;
    bool LoadedCLR = false;
    std::string SDKChannelId;
    std::function<void(host::Vec3)> OnJoystickValueChange;
    SDKTable SDKDic = DefaultSDKDic();
    // The live login view, or none.
    host::Ref<ILoginView> LoginViewInstance;
};

// The process-wide registry through which the resident layer and the
// downloaded main logic reach every service, the start-up progress and
// analytics names, and the verbosity gate. The start-up controller fills it;
// `GameMgr` inherits it, so the main logic writes `GameRegistry::NC` as always.
class GameRegistry {
public:
    // One stage's share of the login view's progress bar.
    struct LoadStage {
        std::string_view key;
        float low;
        float high;
    };
    using SDKTypeList = RegistryState::SDKTypeList;
    using SDKTable = RegistryState::SDKTable;

    // Progress notification of every start-up stage.
    static constexpr std::string_view LoadNotify = "LoginView.LoadNotify";
    static constexpr std::string_view LoadNotify_Key = "key";
    static constexpr std::string_view LoadNotify_Msg = "msg";
    static constexpr std::string_view LoadNotify_Progress = "progress";
    static constexpr std::string_view LoadNotify_Key_GetServerList = "0.GetServerList 下载包体配置";
    static constexpr std::string_view LoadNotify_Key_Initial = "1.Initial 初始化Crates";
    static constexpr std::string_view LoadNotify_Key_GetVersion = "2.GetVersion 获得网络版本";
    static constexpr std::string_view LoadNotify_Key_Download = "3.Download 下载更新";
    static constexpr std::string_view LoadNotify_Key_LoadHotfix = "4.LoadHotfix";
    static constexpr std::string_view LoadNotify_Key_InitialResMgr = "5.InitialResMgr";
    static constexpr std::array<LoadStage, 6> LoadNotifyStages{{
        {LoadNotify_Key_GetServerList, 0.0f, 0.05f},
        {LoadNotify_Key_Initial, 0.05f, 0.08f},
        {LoadNotify_Key_GetVersion, 0.08f, 0.1f},
        {LoadNotify_Key_Download, 0.0f, 1.0f},
        {LoadNotify_Key_InitialResMgr, 0.1f, 0.15f},
        {LoadNotify_Key_LoadHotfix, 0.15f, 0.3f},
    }};

    // Start-up analytics event and its phases.
    static constexpr std::string_view GameStarEvent = "ks_game_star";
    static constexpr std::string_view GameStarDurationKey = "game_star_duration";
    static constexpr std::string_view GameStarPhaseKey = "game_star_phase";
    struct GameStarPhase {
        static constexpr std::string_view check_version_begin = "check_version_begin";
        static constexpr std::string_view check_serverlist_cdn = "check_serverlist_cdn";
        static constexpr std::string_view check_serverlist_cdn_error = "check_serverlist_cdn_error";
        static constexpr std::string_view got_serverlist_file = "got_serverlist_file";
        static constexpr std::string_view check_version_base_failure = "check_version_base_failure";
        static constexpr std::string_view star_download = "star_download";
        static constexpr std::string_view initial_versions_finish = "initial_versions_finish";
        static constexpr std::string_view download_finish = "download_finish";
        static constexpr std::string_view loadasset_gamemain_star = "loadasset_gamemain_star";
        static constexpr std::string_view loadasset_gamemain_end = "loadasset_gamemain_end";
        static constexpr std::string_view loadobj_hotfix_star = "loadobj_hotfix_star";
        static constexpr std::string_view loadobj_hotfix_end = "loadobj_hotfix_end";
        static constexpr std::string_view dy_direct_play_start = "dy_direct_play_start";
        static constexpr std::string_view dy_direct_play_feed_enter = "dy_direct_play_feed_enter";
        static constexpr std::string_view dy_direct_play_first_return = "dy_direct_play_first_return";
    };
    // "game_star_duration": real time since start-up, single precision,
    // rounded to one decimal with ties to even.
    static double GameStarDuration();
    static double GameStarDuration(float realtimeSinceStartup);

    // ---- The registry ----
    static inline RegistrySlot<RegistryState, &RegistryState::Instance> Instance;
    static inline RegistrySlot<RegistryState, &RegistryState::RootSceneObject> RootSceneObject;
    static inline RegistrySlot<RegistryState, &RegistryState::LogMgr> LogMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::UpdateMgr> UpdateMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::MonitorMgr> MonitorMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::CoroutineMgr> CoroutineMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::NC> NC;
    static inline RegistrySlot<RegistryState, &RegistryState::SpriteMgr> SpriteMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::PoolManager> PoolManager;
    static inline RegistrySlot<RegistryState, &RegistryState::AudioMgr> AudioMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::ResMgr> ResMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::PaySDKMgr> PaySDKMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::LoginSDKMgr> LoginSDKMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::StatisticSDKMgr> StatisticSDKMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::AdSDKMgr> AdSDKMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::WhatTheFuckSDKMgr> WhatTheFuckSDKMgr;
    static inline RegistrySlot<RegistryState, &RegistryState::VolumeControl> VolumeControl;
    static inline RegistrySlot<RegistryState, &RegistryState::ShadowCamera> ShadowCamera;
    static inline RegistrySlot<RegistryState, &RegistryState::Follow> Follow;
    // The run's shared string map ("gameSessionId", the "Region-..." keys, ...).
    static inline RegistrySlot<RegistryState, &RegistryState::SaveDate> SaveDate;
    // Carried for the main logic.
    static inline RegistrySlot<RegistryState, &RegistryState::ServerTime> ServerTime;
    static inline RegistrySlot<RegistryState, &RegistryState::PixelRatio> PixelRatio;
    static inline RegistrySlot<RegistryState, &RegistryState::DefaultRatio> DefaultRatio;
    static inline RegistrySlot<RegistryState, &RegistryState::LoadedCLR> LoadedCLR;
    static inline RegistrySlot<RegistryState, &RegistryState::SDKChannelId> SDKChannelId;
    static inline RegistrySlot<RegistryState, &RegistryState::OnJoystickValueChange> OnJoystickValueChange;
    // The login view while one lives (the view sets it at its creation).
    static inline RegistrySlot<RegistryState, &RegistryState::LoginViewInstance> LoginViewInstance;

    // ---- The verbosity gate ----
    // Before a controller exists everything below Info passes; afterwards
    // what the controller's `LogLevel` allows.
    static bool CheckLogLevel(GameLogLevel level);
    // How the gate reads a controller's `LogLevel`; the start-up layer,
    // which defines the controller, sets it once when the library loads.
    static inline GameLogLevel (*ControllerLogLevel)(const GameMgr& controller) = nullptr;

    // ---- SDK adapter registration ----
    static void Register(GameSDKType sdk, std::string sdkType);
    static const SDKTable& SDKDic();
    // Back to the four empty kinds, as the main-logic scene's destruction asks.
    static void ResetSDKDic();

    static std::string DevLoginKey() { return ""; }
    static void SetWXPixelRatio(float pixelRatio) { DefaultRatio = pixelRatio; }
    // The approximate equality CatchProgress uses to skip unchanged progress.
    static bool Approximately(float a, float b);
    // Relays the progress of an asset handle or an asset-package operation:
    // 0 at once, then each frame's progress when it moved, and 1 when done.
    // The task holds the operation until then; callers usually forget it.
    // A null operation counts as done.
    template <ProgressSource Operation>
    static host::Task<void> CatchProgress(std::shared_ptr<Operation> load, std::function<void(float)> action);
};

template <ProgressSource Operation>
host::Task<void> GameRegistry::CatchProgress(std::shared_ptr<Operation> load, std::function<void(float)> action) {
    float reported = 0;
    action(0);
    // A missing operation has nothing to wait for.
    while (load && !load->isDone()) {
        auto frame = host::NextFrame();
        co_await frame;
        float progress = ProgressOf(*load);
        if (Approximately(progress, reported)) continue;
        reported = progress;
        action(progress);
    }
    action(1);
}

}  // namespace resident

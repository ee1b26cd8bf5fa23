#pragma once

#include <array>
#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameLogLevel.h"
#include "core/INotificationCentre.h"
#include "host/math/Vector.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "host/tasks/Task.h"
#include "startup/GameSDKType.h"
#include "startup/StartMode.h"

class LogMgr;
class UpdateMgr;
class MonitorMgr;
class CoroutineMgr;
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
// handle, an asset-package operation, an engine operation.
template <class Operation>
concept ProgressSource = requires(const Operation& operation) {
    { operation.progress() } -> std::convertible_to<float>;
    { operation.isDone() } -> std::convertible_to<bool>;
};

// The resident start-up controller and the process-wide registry through which
// the resident layer and the downloaded main logic reach every service. The
// registry is static on purpose: it outlives the controller's scene object when
// the client returns to the login scene.
class GameMgr : public host::Component {
public:
    // One stage's share of the login view's progress bar.
    struct LoadStage {
        std::string_view key;
        float low;
        float high;
    };
    // Adapter types registered for one SDK kind, by registered type name.
    using SDKTypeList = std::vector<std::string>;
    // Kinds in insertion order; the creation of adapters walks it in that order.
    using SDKTable = std::vector<std::pair<GameSDKType, SDKTypeList>>;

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

    // ---- Settings of the component (given by the scene) ----
    GameLogLevel LogLevel = GameLogLevel::Info;
    bool LogAssetPackage = false;
    std::function<void()> OnEscapeDown;
    StartMode CurrentStartMode = StartMode::None;
    // Carried for the main logic.
    bool NeedQuit = false;
    // When set, the platform services start only after the login view's first frame.
    bool _initializePlatformServicesAfterFirstFrame = false;

    // ---- Static registry ----
    static inline host::Ref<GameMgr> Instance;
    static inline host::Ref<host::SceneObject> RootSceneObject;
    static inline host::Ref<::LogMgr> LogMgr;
    static inline host::Ref<::UpdateMgr> UpdateMgr;
    static inline host::Ref<::MonitorMgr> MonitorMgr;
    static inline host::Ref<::CoroutineMgr> CoroutineMgr;
    static inline INotificationCentre* NC = nullptr;
    static inline host::Ref<GameSpriteMgr> SpriteMgr;
    static inline host::Ref<::PoolManager> PoolManager;
    static inline host::Ref<::AudioMgr> AudioMgr;
    static inline host::Ref<::ResMgr> ResMgr;
    static inline host::Ref<::PaySDKMgr> PaySDKMgr;
    static inline host::Ref<::LoginSDKMgr> LoginSDKMgr;
    static inline host::Ref<::StatisticSDKMgr> StatisticSDKMgr;
    static inline host::Ref<::AdSDKMgr> AdSDKMgr;
    static inline host::Ref<::WhatTheFuckSDKMgr> WhatTheFuckSDKMgr;
    static inline host::Ref<::VolumeControl> VolumeControl;
    static inline host::Ref<PlanarShaowCamera> ShadowCamera;
    static inline host::Ref<CameraFollow> Follow;
    // The run's shared string map ("gameSessionId", the "Region-..." keys, ...).
    static inline std::map<std::string, std::string, std::less<>> SaveDate;
    // Carried for the main logic.
    static inline std::chrono::system_clock::time_point ServerTime{};
    static inline double PixelRatio = 0;
    static inline float DefaultRatio = 1;
    static inline bool LoadedCLR = false;
    static inline std::string SDKChannelId;
    static inline std::function<void(host::Vec3)> OnJoystickValueChange;

    // ---- Operations ----
    static std::string DevLoginKey() { return ""; }
    // Decides CurrentStartMode from the active scene's name.
    void CheckMode();
    // The mode a scene name selects; warns for a name no rule matches.
    static StartMode ModeForSceneName(std::string_view sceneName);
    // The verbosity gate: before a controller exists everything below Info passes.
    static bool CheckLogLevel(GameLogLevel level);
    static void SetWXPixelRatio(float pixelRatio) { DefaultRatio = pixelRatio; }
    // The approximate equality CatchProgress uses to skip unchanged progress.
    static bool Approximately(float a, float b);
    // Relays the progress of an asset handle or an asset-package operation:
    // 0 at once, then each frame's progress when it moved, and 1 when done.
    // The task holds the operation until then; callers usually forget it.
    // A null operation counts as done.
    template <ProgressSource Operation>
    static host::Task<void> CatchProgress(std::shared_ptr<Operation> load, std::function<void(float)> action);

    // ---- Language and region ----
    // Records the region of the current process culture into SaveDate.
    void SaveCulture();
    void SetCulture(std::string_view cultureName);
    void SetDefaultLanguage();
    static std::string GetStoreLanguageName();
    static void SaveStoreLanguageCode(std::string_view languageCode);
    static std::string GetDefaultLanguage();
    // Throws std::out_of_range for a name outside the language table.
    static std::string LanguageNameToCode(std::string_view languageStr);
    static constexpr std::string_view StoreLanguageKey = "SettingMgr.StoreLanguageKey";

    // ---- SDK adapter registration ----
    static void Register(GameSDKType sdk, std::string sdkType);
    static const SDKTable& SDKDic() { return SDKTableState(); }
    // Back to the four empty kinds, as the main-logic scene's destruction asks.
    static void ResetSDKDic();

    // ---- SDK operations (carried out by the platform services) ----
    static void InitialPlatformServices();
    static std::string GetSDKChannelId();
    static void PostSDKError(const std::string& sdkName, const std::string& eventName,
                             std::shared_ptr<NotifyTable> table);
    using SDKAction = std::function<void(const std::string& key, Notify& notify)>;
    static void SDK_AddNC(host::SceneObject* go, const std::string& sdkName, SDKAction action);
    static void SDK_PostNCResponse(const std::string& sdkName, const std::string& key,
                                   std::shared_ptr<NotifyTable> table);

private:
    static SDKTable DefaultSDKDic();
    // Held in a function so that registration hooks running during static
    // initialisation of other units find it ready.
    static SDKTable& SDKTableState();
};

template <ProgressSource Operation>
host::Task<void> GameMgr::CatchProgress(std::shared_ptr<Operation> load, std::function<void(float)> action) {
    float reported = 0;
    action(0);
    // A missing operation has nothing to wait for.
    while (load && !load->isDone()) {
        auto frame = host::NextFrame();
        co_await frame;
        float progress = load->progress();
        if (Approximately(progress, reported)) continue;
        reported = progress;
        action(progress);
    }
    action(1);
}

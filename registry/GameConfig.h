#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"
#include "registry/GamePackageSetting.h"
#include "registry/GameServerGroup.h"
#include "registry/GameServerSetting.h"
#include "registry/RuntimeGameServer.h"

namespace resident {

// What GameConfig holds for one run of the game: it lives as long as the
// engine, so a new engine (a test) starts from the compiled defaults.
struct GameConfigState final : host::EngineService {
    explicit GameConfigState(host::Engine&) {}

    std::int32_t Budget_AsyncView_TickMs = 1;
    std::int32_t Budget_AsyncView_BatchCount = 5;
    std::int32_t Budget_ResMgr_CleanInterval = 60;
    std::int32_t Budget_HitPresent_DegradeEnabled = 0;
    std::int32_t Budget_HitPresent_DegradeShakeMs = 5;
    std::int32_t Budget_HitPresent_DegradeVfxMs = 8;
    std::int32_t Budget_HitPresent_DegradeSoundTargets = 1;
    std::int32_t SimulateBadNetwork_Latency_Min = 2000;
    std::int32_t SimulateBadNetwork_Latency_Max = 3000;

    std::shared_ptr<resident::GameServerGroup> GameServerGroup;
    std::shared_ptr<std::vector<GameServerSetting>> GameServerSettings;
    std::shared_ptr<resident::RuntimeGameServer> RuntimeGameServer;

    std::set<std::string, std::less<>> _simulateBadNetwork_isLoaded_dic;
    // Read from the application folder, so they follow its configuration.
    std::shared_ptr<resident::RuntimeGameServer> _editoRuntimeGameServer;
    std::shared_ptr<const resident::GamePackageSetting> _gamePackageSetting;
    // What the program running the game put in place of the packaged setting.
    std::shared_ptr<const resident::GamePackageSetting> _gamePackageSettingOverride;
    std::uint64_t readUnder = 0;
    // Not used by the resident layer.
    std::shared_ptr<resident::RuntimeGameServer> _gameServerSetting;
};

// The resident layer's configuration: budgets, paths, stored-preference keys,
// the package setting and the server records. Everything is static; the main
// logic reads and writes the same members, whose values the running engine keeps.
class GameConfig {
    template <auto Member>
    using Slot = host::ServiceSlot<GameConfigState, Member>;

public:
    // ---- Budgets (read by the main logic unless noted) ----
    static inline Slot<&GameConfigState::Budget_AsyncView_TickMs> Budget_AsyncView_TickMs;
    static inline Slot<&GameConfigState::Budget_AsyncView_BatchCount> Budget_AsyncView_BatchCount;
    // Seconds between the resource manager's cleaning passes.
    static inline Slot<&GameConfigState::Budget_ResMgr_CleanInterval> Budget_ResMgr_CleanInterval;
    static inline Slot<&GameConfigState::Budget_HitPresent_DegradeEnabled> Budget_HitPresent_DegradeEnabled;
    static inline Slot<&GameConfigState::Budget_HitPresent_DegradeShakeMs> Budget_HitPresent_DegradeShakeMs;
    static inline Slot<&GameConfigState::Budget_HitPresent_DegradeVfxMs> Budget_HitPresent_DegradeVfxMs;
    static inline Slot<&GameConfigState::Budget_HitPresent_DegradeSoundTargets> Budget_HitPresent_DegradeSoundTargets;
    // Simulated load latency in milliseconds, [min, max).
    static inline Slot<&GameConfigState::SimulateBadNetwork_Latency_Min> SimulateBadNetwork_Latency_Min;
    static inline Slot<&GameConfigState::SimulateBadNetwork_Latency_Max> SimulateBadNetwork_Latency_Max;

    // ---- Server records ----
    // Set by the server-list fetch; none until then.
    static inline Slot<&GameConfigState::GameServerGroup> GameServerGroup;
    // Filled by the main logic.
    static inline Slot<&GameConfigState::GameServerSettings> GameServerSettings;
    // Set by the server-list fetch and by the main logic when the player picks a server.
    static inline Slot<&GameConfigState::RuntimeGameServer> RuntimeGameServer;

    // ---- Event and payload keys ----
    static constexpr std::string_view Notify_Loading = "NC_Loading";
    static constexpr std::string_view Notify_Loading_Key_asset = "asset";
    static constexpr std::string_view Notify_Loading_Key_msg = "msg";
    static constexpr std::string_view Notify_Loading_Key_progress = "progress";
    static constexpr std::string_view Notify_LoadAudioController = "LoadAudioController";

    // ---- Paths for the main logic and the build tools ----
    static constexpr std::string_view Path_Json_GameData = "Assets/zProject/Data/GameData.txt";
    static constexpr std::string_view HotfixAOT_Path = "Assets/StreamingAssets/Data";
    static constexpr std::string_view Path_Templates_StageConfig = "Assets/zProject/StageConfig";
    static constexpr std::string_view Path_Config_Export_BehaviourTree = "ExportConfig/BehaviourTree";
    static constexpr std::string_view Path_Config_Export_Skill = "ExportConfig/Skill";
    static constexpr std::string_view Path_Config_Export_Scape = "ExportConfig/Scape";
    static constexpr std::string_view Path_Templates_SkillConfig = "Assets/zProject/SkillConfig";
    static constexpr std::string_view Path_Config_Export_StageConfig = "ExportConfig/StageConfig";
    static constexpr std::string_view Path_Config_Export_AnimConfig = "Assets/zProject/Data/Export_Anim.bytes";
    static constexpr std::string_view Path_Config_Export_PivotConfig = "Assets/zProject/Data/Export_Pivot.bytes";
    static constexpr std::string_view UploadPath = "Bundles";
    static constexpr std::string_view AOTBackUpPath = "../../Mirel_CDN/AOT";
    static constexpr std::string_view UploadCDNPath = "../../Mirel_CDN/Data";
    // Project files the editor reads and writes.
    static constexpr std::string_view EditorPackageSettingFile = "Assets/Resources/Configs/GamePackageSetting.json";
    static constexpr std::string_view EditorGameServerFile = "Assets/Resources/Configs/EditorGameServer.json";
    // The built-in package setting inside the application folder.
    static constexpr std::string_view PackageSettingResource = "Configs/GamePackageSetting.json";

    // The key of the ahead-of-time metadata (32 letters and digits), for the
    // build tools and the main logic; a deployment setting.
    static const std::string& AotKey();
    // The root of the files packed with the application.
    static std::filesystem::path StreamingAssetsPath();
    // The same root as a file:// address a web request can fetch, with every
    // character of the folder names that an address cannot carry escaped.
    static std::string StreamingAssetPathForWebGet();
    // Reads a file packed with the application through a web request (as on
    // every platform); fails with an IoError when the request fails and with an
    // ArgumentError for a path that would leave the application folder.
    static host::Task<std::vector<std::uint8_t>> LoadFromStreamingAsset(std::string path);

    // ---- Stored-preference keys ----
    static constexpr std::string_view Key_SimulateBadNetwork = "GameConfig.SimulateBadNetwork";
    static constexpr std::string_view Key_SimulateBadServerNetwork = "GameConfig.SimulateBadServerNetwork";
    static constexpr std::string_view Key_LastDebugAccount = ".LastDebugAccount";
    static constexpr std::string_view Key_LoginDevKey = ".LoginDevKey";
    static constexpr std::string_view Key_LastLoginServer = "LastLoginServer:";

    // ---- Operations ----
    static bool SimulateBadNetwork();
    static bool SimulateBadServerNetwork();
    static bool SimulateBadNetwork_IsLoaded(std::string_view key);
    static void SimulateBadNetwork_MarkLoaded(std::string_view key);

    static std::string DebugAccount();
    static void SetDebugAccount(std::string_view account);
    static std::string DebugLoginDevKey();
    static void SetDebugLoginDevKey(std::string_view key);

    // RuntimeGameServer when set, else the editor's override.
    static std::shared_ptr<resident::RuntimeGameServer> GameServer();
    static std::shared_ptr<resident::RuntimeGameServer> EditorGameServerSetting();
    static void SetEditorGameServerSetting(const resident::RuntimeGameServer& server);

    static std::shared_ptr<resident::RuntimeGameServer> GetLastLoginServer(std::string_view userId);
    static void SetLastLoginServer(std::string_view userId, std::string_view serverId);

    // The chosen server's API address; empty while no server is known.
    static std::string SelectedServerUrl();
    // The gate address of the server list; empty while no list is loaded.
    static std::string GateUrl();
    // The server list's address: the package's base address and file name.
    static std::string GetPackageVersionFile();

    static std::shared_ptr<const resident::GamePackageSetting> GamePackageSetting();
    static void SetGamePackageSetting(const resident::GamePackageSetting& setting);
    // Used instead of the packaged (or the editor's) setting for the rest of
    // the run, or again the packaged one when null: the player points the
    // server-list address at its content server this way.
    static void OverrideGamePackageSetting(std::shared_ptr<const resident::GamePackageSetting> setting);
    static std::string GamePackage_ServerListFileUrl();
    static std::string GamePackage_ServerListFileName();
    static std::string GamePackage_GateServerUrl();
    // The package channel, followed by "-" and the SDK channel once the SDK gave one.
    static std::string GamePackage_ChannelId();

    static std::string FileName_StageConfig(std::string_view configName);
    // The extension of `bundleName` including the dot, or ".empty" when it has none.
    static std::string GetExtensionOrEmpty(std::string_view bundleName);

private:
    static std::string WorkingDirectoryKey(std::string_view key);
    // The engine's state, without what was read under an earlier application configuration.
    static GameConfigState& State();
};

}  // namespace resident

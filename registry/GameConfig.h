#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/tasks/Task.h"
#include "registry/GamePackageSetting.h"
#include "registry/GameServerGroup.h"
#include "registry/GameServerSetting.h"
#include "registry/RuntimeGameServer.h"

namespace resident {

// The resident layer's configuration: budgets, paths, stored-preference keys,
// the package setting and the server records. Everything is static; the main
// logic reads and writes the same members.
class GameConfig {
public:
    // ---- Budgets (read by the main logic unless noted) ----
    static inline std::int32_t Budget_AsyncView_TickMs = 1;
    static inline std::int32_t Budget_AsyncView_BatchCount = 5;
    // Seconds between the resource manager's cleaning passes.
    static inline std::int32_t Budget_ResMgr_CleanInterval = 60;
    static inline std::int32_t Budget_HitPresent_DegradeEnabled = 0;
    static inline std::int32_t Budget_HitPresent_DegradeShakeMs = 5;
    static inline std::int32_t Budget_HitPresent_DegradeVfxMs = 8;
    static inline std::int32_t Budget_HitPresent_DegradeSoundTargets = 1;
    // Simulated load latency in milliseconds, [min, max).
    static inline std::int32_t SimulateBadNetwork_Latency_Min = 2000;
    static inline std::int32_t SimulateBadNetwork_Latency_Max = 3000;

    // ---- Server records ----
    // Set by the server-list fetch; none until then.
    static inline std::shared_ptr<resident::GameServerGroup> GameServerGroup;
    // Filled by the main logic.
    static inline std::shared_ptr<std::vector<GameServerSetting>> GameServerSettings;
    // Set by the server-list fetch and by the main logic when the player picks a server.
    static inline std::shared_ptr<resident::RuntimeGameServer> RuntimeGameServer;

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
    // The same root as an address a web request can fetch.
    static std::string StreamingAssetPathForWebGet();
    // Reads a file packed with the application through a web request (as on
    // every platform); fails with an IoError when the request fails.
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
    static std::string GamePackage_ServerListFileUrl();
    static std::string GamePackage_ServerListFileName();
    static std::string GamePackage_GateServerUrl();
    // The package channel, followed by "-" and the SDK channel once the SDK gave one.
    static std::string GamePackage_ChannelId();

    static std::string FileName_StageConfig(std::string_view configName);
    // The extension of `bundleName` including the dot, or ".empty" when it has none.
    static std::string GetExtensionOrEmpty(std::string_view bundleName);

    // Forgets the cached package setting and editor server (the application
    // folder changed, as between test runs).
    static void ResetCaches();

private:
    static std::string WorkingDirectoryKey(std::string_view key);

    static inline std::set<std::string, std::less<>> _simulateBadNetwork_isLoaded_dic;
    static inline std::shared_ptr<resident::RuntimeGameServer> _editoRuntimeGameServer;
    // Not used by the resident layer.
    static inline std::shared_ptr<resident::RuntimeGameServer> _gameServerSetting;
    static inline std::shared_ptr<const resident::GamePackageSetting> _gamePackageSetting;
};

}  // namespace resident

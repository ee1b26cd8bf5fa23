/*
 * Answers the resident layer's configuration questions from three sources: engine-held state,
 * stored preferences and JSON files. State() is the gate to the file caches and drops them when
 * the application has been configured anew. In the editor the records come from project files,
 * reread on each call until play mode starts and then kept; in a player the package setting comes
 * from the application folder and is cached at first use. The address and channel getters build on
 * GamePackageSetting(), so an override reaches them as well.
 */
#include "registry/GameConfig.h"

#include <algorithm>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/app/RelativePath.h"
#include "host/log/Log.h"
#include "host/net/FileUrl.h"
#include "host/net/WebRequest.h"
#include "host/prefs/AtomicFile.h"
#include "host/prefs/Preferences.h"
#include "host/tasks/WaitUntil.h"
#include "registry/DeploymentSetting.h"
#include "registry/GameRegistry.h"

namespace resident {

namespace {

// The relative path resolves against the process's working directory. A read error is logged here,
// so callers only have to handle an absent text.
std::optional<std::string> ReadProjectFile(std::string_view relativePath) {
    std::string error;
    auto text = host::AtomicFile::Read(std::filesystem::path(relativePath), error);
    if (!error.empty()) host::Log::Warning("[GameConfig] " + error);
    return text;
}

void WriteProjectFile(std::string_view relativePath, const std::string& text) {
    std::filesystem::path path(relativePath);
    std::error_code ec;
    // Taking an error code keeps this from throwing; when the folder can't be made, reporting is
    // left to the write below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!host::AtomicFile::Write(path, text, error))
        host::Log::Error(std::string("[GameConfig] could not write ").append(relativePath).append(": ").append(error));
}

// Outside the editor the answer is false before the preference is looked up, so a stored 1 has no
// effect in a player.
bool EditorPrefIsOn(std::string_view key) {
    return host::Application::isEditor() && host::Preferences::GetInt(key, 0) == 1;
}

}  // namespace

const std::string& GameConfig::AotKey() {
    return DeploymentSetting::Current().AotKey;
}

std::filesystem::path GameConfig::StreamingAssetsPath() {
    return host::Application::streamingAssetsPath();
}

std::string GameConfig::StreamingAssetPathForWebGet() {
    return host::net::FileUrl(host::Application::streamingAssetsPath());
}

// The path is taken by value because the coroutine still needs it for the error message after it
// has been suspended, when a caller's string could be gone.
host::Task<std::vector<std::uint8_t>> GameConfig::LoadFromStreamingAsset(std::string path) {
    // Callers have written both "Configs/x" and "/Configs/x" for the same file.
    const std::string relative = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    // Leading slashes are gone by now: "/Configs/x" is checked as "Configs/x". For an empty or
    // all-slash path the search finds nothing and its result is clamped to the length, which gives
    // an empty string instead of an out-of-range exception from substr.
    if (host::RelativePath::Check(relative, host::RelativePath::Rules::StayInside) != host::RelativePath::Fault::None)
        throw host::ArgumentError("[GameConfig] LoadFromStreamingAsset: not a path inside the application folder: " +
                                  path);
    std::string url = StreamingAssetPathForWebGet();
    if (url.back() != '/') url += '/';
    url += host::net::PercentEncodePath(relative);
    auto request = host::net::WebRequest::Get(url);
    request->SendWebRequest();
    // Named: GCC 12 mishandles a temporary awaitable with a destructor.
    host::WaitUntil done([&request] { return request->isDone(); });
    // The awaitable's lambda refers to the local request; both live in the coroutine frame, so the
    // reference holds across the suspension.
    co_await done;
    if (request->result() != host::net::WebRequestResult::Success)
        throw host::IoError("[GameConfig] LoadFromStreamingAsset " + path + " failed: " + request->error());
    const std::string& text = request->text();
    co_return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool GameConfig::SimulateBadNetwork() {
    return EditorPrefIsOn(Key_SimulateBadNetwork);
}

bool GameConfig::SimulateBadServerNetwork() {
    return EditorPrefIsOn(Key_SimulateBadServerNetwork);
}

// The set's transparent comparison lets the view be looked up without building a string. Marks
// last as long as the engine and survive a new configuration.
bool GameConfig::SimulateBadNetwork_IsLoaded(std::string_view key) {
    return State()._simulateBadNetwork_isLoaded_dic.contains(key);
}

void GameConfig::SimulateBadNetwork_MarkLoaded(std::string_view key) {
    State()._simulateBadNetwork_isLoaded_dic.emplace(key);
}

// Prefixing the working directory gives each project folder its own value: in "/work/a" the key
// ".LoginDevKey" becomes "/work/a.LoginDevKey".
std::string GameConfig::WorkingDirectoryKey(std::string_view key) {
    return std::filesystem::current_path().string().append(key);
}

std::string GameConfig::DebugAccount() {
    return host::Preferences::GetString(WorkingDirectoryKey(Key_LastDebugAccount), "");
}

void GameConfig::SetDebugAccount(std::string_view account) {
    host::Preferences::SetString(WorkingDirectoryKey(Key_LastDebugAccount), std::string(account));
    host::Preferences::Save();
}

std::string GameConfig::DebugLoginDevKey() {
    return host::Preferences::GetString(WorkingDirectoryKey(Key_LoginDevKey), "develop");
}

void GameConfig::SetDebugLoginDevKey(std::string_view key) {
    host::Preferences::SetString(WorkingDirectoryKey(Key_LoginDevKey), std::string(key));
    host::Preferences::Save();
}

GameConfigState& GameConfig::State() {
    auto& state = host::Engine::Current().Service<GameConfigState>();
    const std::uint64_t configuration = host::Application::configuration();
    // Only the two records read from files are dropped. The override, the server records and the
    // loaded marks stay, since they don't come from the application folder.
    if (state.readUnder != configuration) {
        state._gamePackageSetting.reset();
        state._editoRuntimeGameServer.reset();
        state.readUnder = configuration;
    }
    return state;
}

std::shared_ptr<RuntimeGameServer> GameConfig::GameServer() {
    auto& server = RuntimeGameServer.value();
    return server ? server : EditorGameServerSetting();
}

// A missing file is not remembered, so the next call tries again. Once cached in play mode, the
// same mutable object goes to each caller, and a change made through one pointer shows through the
// others.
std::shared_ptr<RuntimeGameServer> GameConfig::EditorGameServerSetting() {
    if (!host::Application::isEditor()) return nullptr;
    auto& cached = State()._editoRuntimeGameServer;
    if (host::Application::isPlaying() && cached) return cached;
    auto text = ReadProjectFile(EditorGameServerFile);
    if (!text) return host::Application::isPlaying() ? cached : nullptr;
    auto server = std::make_shared<resident::RuntimeGameServer>(resident::RuntimeGameServer::FromJson(*text));
    if (host::Application::isPlaying()) cached = server;
    return server;
}

void GameConfig::SetEditorGameServerSetting(const resident::RuntimeGameServer& server) {
    if (!host::Application::isEditor()) return;
    // Only the file changes: a play session that has already cached its record keeps returning
    // that one.
    WriteProjectFile(EditorGameServerFile, server.ToJson().dump(2));
}

std::shared_ptr<RuntimeGameServer> GameConfig::GetLastLoginServer(std::string_view userId) {
    std::string stored = host::Preferences::GetString(std::string(Key_LastLoginServer).append(userId), "");
    const auto& group = GameServerGroup.value();
    if (stored.empty() || !group) return nullptr;
    const auto& ids = group->GameServers;
    // A stored ID counts only while the current list still names it, so a server removed from the
    // list gives none.
    if (std::find(ids.begin(), ids.end(), stored) == ids.end()) return nullptr;
    const GameServerSetting* setting = nullptr;
    if (const auto& settings = GameServerSettings.value()) {
        auto it = std::find_if(settings->begin(), settings->end(),
                               [&](const GameServerSetting& s) { return s.ID == stored; });
        if (it != settings->end()) setting = &*it;
    }
    // The setting may be null here, when the main logic hasn't filled the settings or they lack
    // this ID; the record is then built from the group alone.
    return std::make_shared<resident::RuntimeGameServer>(*group, setting);
}

void GameConfig::SetLastLoginServer(std::string_view userId, std::string_view serverId) {
    host::Preferences::SetString(std::string(Key_LastLoginServer).append(userId), std::string(serverId));
    host::Preferences::Save();
}

std::string GameConfig::SelectedServerUrl() {
    auto server = GameServer();
    return server ? server->ApiUrl.value_or("") : std::string();
}

std::string GameConfig::GateUrl() {
    return GameServerGroup ? GameServerGroup->GateUrl.value_or("") : std::string();
}

std::string GameConfig::GetPackageVersionFile() {
    std::string base = GamePackage_ServerListFileUrl();
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The base has lost its trailing slashes, so one slash joins the parts: "host/data//" and
    // "develop/ServerList.json" give "host/data/develop/ServerList.json".
    std::string url = base + "/" + GamePackageSetting()->ServerListFileName.value_or("");
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
}

std::shared_ptr<const GamePackageSetting> GameConfig::GamePackageSetting() {
    // Tested before the editor branch and the cache, so an override wins in both environments and
    // needs no file.
    if (const auto& chosen = State()._gamePackageSettingOverride) return chosen;
    auto& cached = State()._gamePackageSetting;
    if (host::Application::isEditor()) {
        bool playing = host::Application::isPlaying();
        if (playing && cached) return cached;
        auto text = ReadProjectFile(EditorPackageSettingFile);
        // The defaults are not cached, so a file created later is picked up even during play.
        if (!text)
            return std::make_shared<const resident::GamePackageSetting>(resident::GamePackageSetting::Defaults());
        auto setting =
            std::make_shared<const resident::GamePackageSetting>(resident::GamePackageSetting::FromJson(*text));
        if (playing) cached = setting;
        return setting;
    }
    if (cached) return cached;
    auto text = host::Application::ReadPackagedFile(PackageSettingResource);
    // A player has no fallback: without the built-in file this throws, and nothing is cached.
    if (!text) throw host::IoError(std::string("missing built-in ").append(PackageSettingResource));
    cached = std::make_shared<const resident::GamePackageSetting>(resident::GamePackageSetting::FromJson(*text));
    return cached;
}

void GameConfig::OverrideGamePackageSetting(std::shared_ptr<const resident::GamePackageSetting> setting) {
    State()._gamePackageSettingOverride = std::move(setting);
}

void GameConfig::SetGamePackageSetting(const resident::GamePackageSetting& setting) {
    if (!host::Application::isEditor()) return;
    WriteProjectFile(EditorPackageSettingFile, setting.ToJson().dump(2));
}

std::string GameConfig::GamePackage_ServerListFileUrl() {
    return GamePackageSetting()->ServerListFileUrl.value_or("");
}

std::string GameConfig::GamePackage_ServerListFileName() {
    return GamePackageSetting()->ServerListFileName.value_or("");
}

std::string GameConfig::GamePackage_GateServerUrl() {
    return GamePackageSetting()->GateServerUrl.value_or("");
}

std::string GameConfig::GamePackage_ChannelId() {
    std::string channel = GamePackageSetting()->ChannelId.value_or("");
    // The registry instance is tested first, so the SDK channel is read only once one exists.
    // Package channel "10" with SDK channel "7" gives "10-7"; an empty SDK channel leaves "10".
    if (GameRegistry::Instance && !GameRegistry::SDKChannelId->empty())
        return channel + "-" + GameRegistry::SDKChannelId.value();
    return channel;
}

std::string GameConfig::FileName_StageConfig(std::string_view configName) {
    return std::string("StageConfig_").append(configName);
}

std::string GameConfig::GetExtensionOrEmpty(std::string_view bundleName) {
    auto dot = bundleName.find_last_of('.');
    auto separator = bundleName.find_last_of("/\\");
    // A dot counts only after the last separator and with text behind it: "a/b.ab" gives ".ab",
    // while "v1.2/file" and "file." both give ".empty".
    bool hasExtension = dot != std::string_view::npos && dot + 1 < bundleName.size() &&
                        (separator == std::string_view::npos || dot > separator);
    return hasExtension ? std::string(bundleName.substr(dot)) : std::string(".empty");
}

}  // namespace resident

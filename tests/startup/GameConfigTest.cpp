/*
 * Checks how configuration is read, defaulted, cached and stored: package settings, server
 * records, the last server used, debug values and constants. GameConfig keeps static state, so
 * tests steer it by changing the application settings, the working directory or the preferences
 * before they query it. Stored values are checked by closing and reopening the preferences on the
 * same folder. A second group loads packaged files asynchronously and steps frames until the task
 * ends.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "host/Errors.h"
#include "registry/DeploymentSetting.h"
#include "registry/GameConfig.h"
#include "registry/GameServerGroup.h"
#include "registry/RuntimeGameServer.h"
#include "startup/ConstMgr.h"
#include "startup/GameMgr.h"
#include "startup/StartupFixture.h"

namespace resident {

namespace {

using host::LogLevel;

class GameConfigTest : public startup_test::StartupFixture {};

TEST_F(GameConfigTest, PackageSettingJsonIgnoresCaseAndUnknownKeysAndKeepsDefaults) {
    // Key case is mixed on purpose, "SomethingNew" matches no field, and an explicit null clears
    // "ConfigTool" to no value.
    auto s = GamePackageSetting::FromJson(R"({
        "AREA": "en", "channelid": "webgl-dev", "platform": "web", "ResourcesKEY": "r1",
        "loadServerListFromGate": true, "SomethingNew": {"x": 1}, "ConfigTool": null })");
    EXPECT_EQ(s.Area, "en");
    EXPECT_EQ(s.ChannelId, "webgl-dev");
    EXPECT_TRUE(s.LoadServerListFromGate);
    EXPECT_EQ(s.ConfigTool, std::nullopt);
    EXPECT_EQ(s.ServerListFileName, "develop/ServerList.json");
    EXPECT_EQ(s.CustomVersionsFilename, "");
    // Platform and resources key joined by a dash: "web" and "r1".
    EXPECT_EQ(s.GetFinalResourcesKey(), "web-r1");

    // The base addresses default to the deployment's, which end as specified.
    const auto& deployment = DeploymentSetting::Current();
    // Neither address appears in the text above, so both must come from the deployment.
    EXPECT_EQ(s.ServerListFileUrl, deployment.DownloadServerUrl);
    EXPECT_TRUE(deployment.DownloadServerUrl.ends_with("/data/"));
    EXPECT_EQ(s.GateServerUrl, deployment.GateServerUrl);
    EXPECT_TRUE(deployment.GateServerUrl.ends_with(":8800/"));
}

TEST_F(GameConfigTest, MalformedOrMistypedJsonIsInvalidData) {
    EXPECT_THROW(GamePackageSetting::FromJson("{\"Area\": "), host::InvalidDataError);
    EXPECT_THROW(GamePackageSetting::FromJson("[1, 2]"), host::InvalidDataError);
    EXPECT_THROW(GamePackageSetting::FromJson(R"({"LoadServerListFromGate": "yes"})"), host::InvalidDataError);
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Cutting it down would
    // silently give index 0, so it has to be refused.
    EXPECT_THROW(RuntimeGameServer::FromJson(R"({"ServerIndex": 4294967296})"), host::InvalidDataError);
}

TEST_F(GameConfigTest, BuiltInPackageSettingComesFromTheApplicationFolderOnce) {
    auto first = GameConfig::GamePackageSetting();
    // Compares the pointers, so this must be the very same object and not just an equal one.
    EXPECT_EQ(first, GameConfig::GamePackageSetting()) << "cached";
    EXPECT_TRUE(first->ServerListFileUrl->ends_with("/data/"));

    host::ApplicationSettings elsewhere;
    // No setting file is in this folder. The exception below also shows that applying new settings
    // discards the cached object; otherwise the first one would be returned again.
    elsewhere.streamingAssetsPath = dataDir() / "empty-app";
    Configure(std::move(elsewhere));
    EXPECT_THROW(GameConfig::GamePackageSetting(), host::IoError) << "the built-in resource is required";
}

TEST_F(GameConfigTest, AotKeyIsADeploymentSettingOf32LettersAndDigits) {
    const std::string& key = GameConfig::AotKey();
    ASSERT_EQ(key.size(), 32u);
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
    EXPECT_FALSE(DeploymentSetting::Current().MossLogServer.empty());
}

TEST_F(GameConfigTest, EditorReadsTheProjectFileAndFallsBackToDefaults) {
    host::ApplicationSettings editor;
    editor.isEditor = true;
    editor.streamingAssetsPath = startup_test::SourceAppFolder();
    Configure(std::move(editor));
    // Moves to the test's data folder before the first read, so no project file is found there and
    // the defaults answer.
    startup_test::WorkingDirectory cwd(dataDir());

    EXPECT_EQ(GameConfig::GamePackageSetting()->ServerListFileName, "develop/ServerList.json");
    GamePackageSetting edited;
    edited.ChannelId = "ios-pt";
    GameConfig::SetGamePackageSetting(edited);
    // The next read returns the edited setting, not the defaults obtained above.
    EXPECT_EQ(GameConfig::GamePackageSetting()->ChannelId, "ios-pt");
    // No server exists in the editor until one is set explicitly; SelectedServerUrl then takes its
    // ApiUrl.
    EXPECT_EQ(GameConfig::GameServer(), nullptr);

    RuntimeGameServer server;
    server.ApiUrl = "http://api.local/";
    GameConfig::SetEditorGameServerSetting(server);
    EXPECT_EQ(GameConfig::SelectedServerUrl(), "http://api.local/");
}

TEST_F(GameConfigTest, PackageVersionFileNormalisesSlashes) {
    host::ApplicationSettings editor;
    editor.isEditor = true;
    Configure(std::move(editor));
    startup_test::WorkingDirectory cwd(dataDir());
    GamePackageSetting s;
    s.ServerListFileUrl = "http://cdn.test/data///";
    s.ServerListFileName = "develop\\ServerList.json";
    GameConfig::SetGamePackageSetting(s);
    // The three trailing slashes shrink to one and the backslash in the name becomes a slash.
    EXPECT_EQ(GameConfig::GetPackageVersionFile(), "http://cdn.test/data/develop/ServerList.json");
}

TEST_F(GameConfigTest, ChannelIdJoinsTheSdkChannelOnlyWhileTheControllerLives) {
    std::string channel = *GameConfig::GamePackageSetting()->ChannelId;
    GameMgr::SDKChannelId = "1001";
    // The SDK channel is already set, but it is left out while no GameMgr instance is registered.
    EXPECT_EQ(GameConfig::GamePackage_ChannelId(), channel) << "no controller yet";

    auto* go = host::SceneObject::Create("GameMgr");
    GameMgr::Instance = go->AddComponent<GameMgr>();
    EXPECT_EQ(GameConfig::GamePackage_ChannelId(), channel + "-1001");
    // The optional still holds a value, now empty text. That must count as no SDK channel, or the
    // id would end in a bare dash.
    GameMgr::SDKChannelId->clear();
    EXPECT_EQ(GameConfig::GamePackage_ChannelId(), channel);
}

TEST_F(GameConfigTest, ExtensionOrEmpty) {
    struct Case {
        const char* name;
        const char* extension;
    };
    // Only the last dot counts, and only within the file name: "a.b.bundle" gives ".bundle", while
    // the dot in "dir.v2/file" belongs to the folder. A final dot with nothing behind it gives
    // ".empty" too.
    for (auto [name, extension] :
         {Case{"lua_7a9c", ".empty"}, Case{"a.b.bundle", ".bundle"}, Case{"atlas_3f2a.bundle", ".bundle"},
          Case{"dir.v2/file", ".empty"}, Case{"trailing.", ".empty"}, Case{"", ".empty"}})
        EXPECT_EQ(GameConfig::GetExtensionOrEmpty(name), extension) << name;
    EXPECT_EQ(GameConfig::FileName_StageConfig("s1"), "StageConfig_s1");
}

TEST_F(GameConfigTest, ServerListRecordsShareOthersAndWarnWithoutAServer) {
    auto group = GameServerGroup::FromJson(R"({
        "platform": "android", "RESOURCESKEY": "k", "gameservers": ["s1", "s2"],
        "OTHERS": {"notice": "hi"}, "GameVersionFiles": "bundles-windows/versions_dev_windows.json",
        "OtherVersion": null, "unknown": 3 })");
    EXPECT_EQ(group.GameServers, (std::vector<std::string>{"s1", "s2"}));
    // An explicit null and a key that is not there, as for OtherServerList, both read as no value.
    EXPECT_EQ(group.OtherVersion, std::nullopt);
    EXPECT_EQ(group.OtherServerList, std::nullopt);
    EXPECT_EQ(group.GetFinalResourcesKey(), "android-k");

    GameServerSetting setting;
    setting.ID = "s2";
    setting.Index = 7;
    setting.SkipGuide = true;
    // Combines the group's shared fields with those of one server: ID becomes ServerID and Index
    // becomes ServerIndex.
    RuntimeGameServer full(group, &setting);
    EXPECT_EQ(full.ServerID, "s2");
    EXPECT_EQ(full.ServerIndex, 7);
    EXPECT_TRUE(full.SkipGuide);
    // A pointer comparison: a change made through one record is visible in the other.
    EXPECT_EQ(full.Others, group.Others) << "the same map object";

    // Without a server the record is still built: the group's fields are filled, the server's stay
    // unset, and a warning is logged.
    RuntimeGameServer partial(group, nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "Server = null"));
    EXPECT_EQ(partial.ServerID, std::nullopt);
    EXPECT_EQ(partial.GameVersionFiles, group.GameVersionFiles);
}

// Goes through the lookup one condition at a time: a stored id, a loaded list, the id being in
// that list, and finally the server's own settings.
TEST_F(GameConfigTest, LastLoginServerNeedsTheStoredIdInTheList) {
    EXPECT_EQ(GameConfig::GetLastLoginServer("u1"), nullptr) << "nothing stored";
    GameConfig::SetLastLoginServer("u1", "s9");
    EXPECT_EQ(GameConfig::GetLastLoginServer("u1"), nullptr) << "no list yet";

    GameConfig::GameServerGroup = std::make_shared<GameServerGroup>();
    GameConfig::GameServerGroup->GameServers = {"s1", "s2"};
    GameConfig::GameServerGroup->GateUrl = "http://gate/";
    EXPECT_EQ(GameConfig::GetLastLoginServer("u1"), nullptr) << "stored id not in the list";

    GameConfig::SetLastLoginServer("u1", "s2");
    // The id is now listed but no server settings are loaded, so the result carries the group's
    // data only.
    auto groupOnly = GameConfig::GetLastLoginServer("u1");
    ASSERT_NE(groupOnly, nullptr);
    EXPECT_EQ(groupOnly->GateUrl, "http://gate/");
    EXPECT_EQ(groupOnly->ServerID, std::nullopt);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "Server = null"));

    // Only the second entry is filled in, so the match has to be made by ID and not by taking the
    // first.
    GameConfig::GameServerSettings = std::make_shared<std::vector<GameServerSetting>>(2);
    (*GameConfig::GameServerSettings)[1].ID = "s2";
    (*GameConfig::GameServerSettings)[1].ApiUrl = "http://s2/";
    EXPECT_EQ(GameConfig::GetLastLoginServer("u1")->ApiUrl, "http://s2/");

    // Written through at once.
    host::Preferences::Close();
    host::Preferences::Open(dataDir());
    // Read straight from the store, which also fixes the key format: "LastLoginServer:" followed
    // by the account.
    EXPECT_EQ(host::Preferences::GetString("LastLoginServer:u1"), "s2");
}

TEST_F(GameConfigTest, DebugKeysArePrefixedWithTheWorkingDirectoryAndSaved) {
    // The two unset values differ: the login key has a default, the account is empty.
    EXPECT_EQ(GameConfig::DebugLoginDevKey(), "develop");
    EXPECT_EQ(GameConfig::DebugAccount(), "");
    GameConfig::SetDebugAccount("tester");
    GameConfig::SetDebugLoginDevKey("qa");
    host::Preferences::Close();
    host::Preferences::Open(dataDir());
    // The directory is part of the key, so copies of the project in different folders keep
    // separate debug values.
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(host::Preferences::GetString(cwd + ".LastDebugAccount"), "tester");
    EXPECT_EQ(host::Preferences::GetString(cwd + ".LoginDevKey"), "qa");
    EXPECT_EQ(GameConfig::DebugAccount(), "tester");
}

TEST_F(GameConfigTest, SimulatedBadNetworkOnlyInTheEditor) {
    // Stored before the first query, so the false below is due to the platform and not to a
    // missing value.
    host::Preferences::SetInt(GameConfig::Key_SimulateBadNetwork, 1);
    EXPECT_FALSE(GameConfig::SimulateBadNetwork());
    host::ApplicationSettings editor;
    editor.isEditor = true;
    Configure(std::move(editor));
    // The same stored value takes effect once the application is the editor. The server variant is
    // a separate switch and stays off.
    EXPECT_TRUE(GameConfig::SimulateBadNetwork());
    EXPECT_FALSE(GameConfig::SimulateBadServerNetwork());

    EXPECT_FALSE(GameConfig::SimulateBadNetwork_IsLoaded("ui/main"));
    // Loaded marks are kept by name: only after this call does the query for the same name answer
    // true.
    GameConfig::SimulateBadNetwork_MarkLoaded("ui/main");
    EXPECT_TRUE(GameConfig::SimulateBadNetwork_IsLoaded("ui/main"));
}

TEST_F(GameConfigTest, NoServerMeansEmptyAddresses) {
    // With no server selected, both getters return empty text instead of failing.
    EXPECT_EQ(GameConfig::SelectedServerUrl(), "");
    EXPECT_EQ(GameConfig::GateUrl(), "");
}

TEST_F(GameConfigTest, ConstMgrLooksUpByNameAndRegistersItself) {
    auto* go = host::SceneObject::Create("Const");
    auto* constMgr = go->AddComponent<ConstMgr>();
    // Registration happens while the component is added; no frame has to run first.
    EXPECT_EQ(ConstMgr::Intance, constMgr);
    // The name appears twice on purpose: the lookup returns the first entry, {1, 0, 0, 1}.
    constMgr->ConstColors = {{"hit", {1, 0, 0, 1}}, {"hit", {0, 1, 0, 1}}};
    EXPECT_EQ(constMgr->GetColor("hit"), (host::Color{1, 0, 0, 1}));
    // An unknown colour gives all zeros, transparent black, while an unknown curve gives null,
    // which callers must check.
    EXPECT_EQ(constMgr->GetColor("missing"), (host::Color{0, 0, 0, 0}));
    EXPECT_EQ(constMgr->GetCurve("missing"), nullptr);
    // Destroying the object clears the static pointer at once, so it does not outlive the
    // component.
    host::Object::DestroyImmediate(go);
    EXPECT_EQ(ConstMgr::Intance, nullptr);
}

}  // namespace

namespace {

class StreamingAssetTest : public startup_test::StartupFixture {};

TEST_F(StreamingAssetTest, LoadFromStreamingAssetReadsPackagedBytesThroughAWebRequest) {
    auto task = GameConfig::LoadFromStreamingAsset("Configs/GamePackageSetting.json");
    // Loading needs frames to make progress. The limit of 50 turns a load that never ends into a
    // failed status check instead of a hang.
    for (int i = 0; i < 50 && !task.isCompleted(); ++i) Step();
    ASSERT_EQ(task.status(), host::TaskStatus::Succeeded);
    // Binary mode keeps line endings untouched, so the comparison is byte for byte.
    std::ifstream file(startup_test::SourceAppFolder() / "Configs/GamePackageSetting.json", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(task.result().begin(), task.result().end()), expected);

    auto missing = GameConfig::LoadFromStreamingAsset("Configs/NoSuchFile.json");
    for (int i = 0; i < 50 && !missing.isCompleted(); ++i) Step();
    // A missing file is reported through the task's status; the call that starts the load does not
    // throw.
    EXPECT_EQ(missing.status(), host::TaskStatus::Faulted);
}

// Folder names an address cannot carry as they are: each must still lead to
// the file, and to no other.
TEST_F(StreamingAssetTest, LoadFromStreamingAssetFindsTheFileWhateverTheFolderIsCalled) {
    host::test::TempDir root;
    // '%' starts an escape in an address, '#' a fragment and '?' a query, so each would cut or
    // change the path if it were not encoded. Spaces and non-ASCII letters need encoding as well.
    for (const char* folder : {"my app", "100%", "50%41", "数据 フォルダ", "a#b?c", "plus+semi;colon"}) {
        // Adds the folder name to any failure message from this round.
        SCOPED_TRACE(folder);
        const auto app = root.path() / folder;
        std::filesystem::create_directories(app / "Sub Dir");
        // The content is the folder's own name, so the loaded bytes tell which folder was reached.
        std::ofstream(app / "Sub Dir" / "配置 1%.json", std::ios::binary) << folder;
        // A sibling a pasted path would reach instead: "50%41" decodes to "50A".
        std::filesystem::create_directories(root.path() / "50A" / "Sub Dir");
        std::ofstream(root.path() / "50A" / "Sub Dir" / "配置 1%.json", std::ios::binary) << "wrong folder";
        // Copied so that only the asset folder differs from the fixture's settings.
        host::ApplicationSettings settings = host::Application::settings();
        settings.streamingAssetsPath = app;
        Configure(settings);

        auto task = GameConfig::LoadFromStreamingAsset("Sub Dir/配置 1%.json");
        for (int i = 0; i < 50 && !task.isCompleted(); ++i) Step();
        ASSERT_EQ(task.status(), host::TaskStatus::Succeeded);
        EXPECT_EQ(std::string(task.result().begin(), task.result().end()), folder);
    }
}

TEST_F(StreamingAssetTest, LoadFromStreamingAssetRefusesAPathThatLeavesTheFolder) {
    auto task = GameConfig::LoadFromStreamingAsset("../app/Configs/GamePackageSetting.json");
    // No frame is stepped: the path is refused before the call returns, so the task is already
    // faulted.
    ASSERT_EQ(task.status(), host::TaskStatus::Faulted);
    // Asking for the result rethrows the stored error, which shows its type; the status alone
    // would not.
    EXPECT_THROW(task.result(), host::ArgumentError);
}

}  // namespace

}  // namespace resident

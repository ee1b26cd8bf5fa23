/*
 * Checks how the server list is fetched and judged, how file sizes are written, which application
 * versions may go on, and how an installed package is detected. A fetch runs as a coroutine
 * against the test server, and its outcome is read from the error callback, the helper's Code and
 * error text, the global GameConfig and the recorded events. GameConfig and the application
 * settings are shared state, so the tests that depend on them set them before the call they check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "host/android/SimulatedAndroid.h"
#include "login/LoginFixture.h"
#include "login/TapTapHelper.h"
#include "login/VersionHelper.h"
#include "registry/GameConfig.h"

namespace resident {

namespace {

using host::LogLevel;
using host::test::HttpFault;

constexpr const char* kList = R"({"Platform": "android", "ResourcesKey": "main", "PackageVersion": "1.4.0",
    "NewPackageUrl": "http://shop/new", "GameVersionFiles": "bundles/versions.json", "GameServers": ["s1"]})";

class VersionHelperTest : public login_test::LoginFixture {
protected:
    // The helper sits on the fixture's root object, which also runs its coroutines.
    VersionHelperTest() { helper = root->AddComponent<VersionHelper>(); }

    // Runs one fetch to its end; the codes onError was called with.
    std::vector<std::int32_t> Fetch() {
        std::vector<std::int32_t> errors;
        // The callback writes to a local by reference, so the coroutine has to end before this
        // function returns; the wait below sees to that. It is an EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        auto handle = coroutines->Run(root, helper->GetServerListFile([&](std::int32_t c) { errors.push_back(c); }));
        EXPECT_TRUE(RunUntil([&] { return !handle.running(); }));
        return errors;
    }

    VersionHelper* helper = nullptr;
};

TEST_F(VersionHelperTest, OutcomesOfTheFetch) {
    struct Case {
        const char* name;
        int status;  // 0: served as it is
        HttpFault fault;
        const char* body;
        std::int32_t code;
        bool listReplaced;
        const char* errorText;  // a fragment
    };
    // Code and list are judged apart. A 503 with a readable list still replaces the list but
    // reports 503, while a body that cannot be read gives 500 whatever the status was, as the 404
    // page shows.
    const std::vector<Case> cases{
        {"ok", 0, HttpFault::None, kList, 200, true, ""},
        {"unavailable with a list", 503, HttpFault::None, kList, 503, true, "Service Unavailable"},
        {"unavailable", 0, HttpFault::ServerError, kList, 500, false, "GameServerGroup"},
        {"html page", 404, HttpFault::None, "<html>missing</html>", 500, false, "GameServerGroup"},
        {"cut off twice", 0, HttpFault::DropMidBody, kList, 500, false, "服务器配置文件下载失败:response == null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new empty group serves as a marker: comparing pointers afterwards tells whether the
        // fetch put another list in its place, even one with equal contents.
        auto before = std::make_shared<GameServerGroup>();
        GameConfig::GameServerGroup = before;
        server.AddFile(kServerListPath, c.body);
        server.SetStatus(kServerListPath, c.status);
        server.SetFault(c.fault);
        // Cleared so that the count below belongs to this row alone.
        recorder->events.clear();

        const auto errors = Fetch();
        EXPECT_EQ(helper->Code, c.code);
        // 304 counts as success as well, though no row here produces it.
        const bool success = c.code == 200 || c.code == 304;
        EXPECT_EQ(errors, success ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{c.code});
        EXPECT_EQ(GameConfig::GameServerGroup.value() != before, c.listReplaced);
        EXPECT_NE(helper->errorText().find(c.errorText), std::string::npos) << helper->errorText();
        // Must stop the test on failure, since the next line takes the first element.
        ASSERT_EQ(recorder->events.size(), 1u);
        const auto& event = recorder->events[0];
        if (success) {
            EXPECT_EQ(event.at("game_star_phase"), "check_serverlist_cdn");
            ASSERT_TRUE(GameConfig::RuntimeGameServer.value());
            EXPECT_EQ(GameConfig::RuntimeGameServer->GameVersionFiles, "bundles/versions.json");
            // The list names no server ID, and the field stays empty instead of getting a default.
            EXPECT_EQ(GameConfig::RuntimeGameServer->ServerID, std::nullopt);
        } else {
            EXPECT_EQ(event.at("game_star_phase"), "check_serverlist_cdn_error");
            EXPECT_EQ(event.at("get_server_list_error"), std::to_string(c.code));
            EXPECT_EQ(event.at("game_star_error_message"), helper->errorText());
        }
        server.SetFault(HttpFault::None);
        // A runtime server left by a successful row would make the same check pass in a later one
        // without any work done.
        GameConfig::RuntimeGameServer = nullptr;
    }
}

// A connection cut in the middle of the body gives no answer and is tried once more, two requests
// in all. The milestone is checked after the failed fetch and again after the good one, so the
// single entry must come from the second.
TEST_F(VersionHelperTest, AnAnswerlessFetchIsTriedTwiceAndTheMilestoneOnlyFollowsSuccess) {
    server.AddFile(kServerListPath, kList);
    server.SetFault(HttpFault::DropMidBody);
    Fetch();
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(Milestones().empty());

    server.SetFault(HttpFault::None);
    EXPECT_TRUE(Fetch().empty());
    EXPECT_EQ(Milestones(), std::vector<std::string>{"LoginUpdatePanelMgr DownloadServerListFile URL Finished"});
    EXPECT_TRUE(log().Contains(LogLevel::Info, "下载服务器配置文件：" + server.url(kServerListPath)));
    EXPECT_TRUE(log().Contains(LogLevel::Info, "response.StatusCode: 200获得服务器配置 : {"));
}

TEST_F(VersionHelperTest, CodeWaitsForTheAnswerAndANewFetchStartsAfresh) {
    // The first fetch is there to leave an error text behind, so that the next one has something
    // to clear.
    server.AddFile(kServerListPath, "not json");
    Fetch();
    EXPECT_FALSE(helper->errorText().empty());

    server.AddFile(kServerListPath, kList);
    // An empty callback is allowed here, as this fetch ends in success.
    auto handle = coroutines->Run(root, helper->GetServerListFile({}));
    Step();
    // After one step the answer is still on its way. Code is -1 in that time, so code that polls
    // it can tell waiting from any HTTP status.
    EXPECT_EQ(helper->Code, -1);
    EXPECT_EQ(helper->errorText(), "");
    ASSERT_TRUE(RunUntil([&] { return !handle.running(); }));
    EXPECT_EQ(helper->Code, 200);
}

// Without a list held a 304's empty body leaves nothing to run on.
TEST_F(VersionHelperTest, NotModifiedWithoutABodyKeepsTheListHeldOrFails) {
    server.AddFile(kServerListPath, "");
    server.SetStatus(kServerListPath, 304);
    EXPECT_EQ(Fetch(), std::vector<std::int32_t>{500});

    // With a list in place the same 304 is a success, and the pointer comparison at the end shows
    // that the held list was kept and not read anew.
    auto held = std::make_shared<GameServerGroup>(GameServerGroup::FromJson(kList));
    GameConfig::GameServerGroup = held;
    EXPECT_TRUE(Fetch().empty());
    EXPECT_EQ(helper->Code, 304);
    EXPECT_EQ(GameConfig::GameServerGroup.value(), held);
}

// Scalars are turned into text where text is expected, inside arrays and maps too: 2 becomes "2"
// without a decimal point, 1.5 becomes "1.5" and true becomes "true". A null leaves the field
// unset. An object has no such text form and is invalid data.
TEST_F(VersionHelperTest, AListWithNumbersWhereTextIsExpectedStillReads) {
    auto group = GameServerGroup::FromJson(R"({"PackageVersion": 2, "OtherVersion": [1.5, "1.4.0"],
        "GameServers": [1001, "s2"], "Others": {"maxLevel": 60, "debug": true, "motd": "hi"}, "GateUrl": null})");
    EXPECT_EQ(group.PackageVersion, "2");
    EXPECT_EQ(group.OtherVersion, (std::vector<std::string>{"1.5", "1.4.0"}));
    EXPECT_EQ(group.GameServers, (std::vector<std::string>{"1001", "s2"}));
    EXPECT_EQ((*group.Others)["maxLevel"], "60");
    EXPECT_EQ((*group.Others)["debug"], "true");
    EXPECT_EQ(group.GateUrl, std::nullopt);
    EXPECT_THROW(GameServerGroup::FromJson(R"({"PackageVersion": {"major": 1}})"), host::InvalidDataError);
}

TEST_F(VersionHelperTest, FileSizesForThePlayer) {
    // KB is the smallest unit, so one byte rounds down to 0.00KB. A larger unit starts only above
    // its own size: 1048576 bytes are still 1024.00KB and one byte more is 1.00MB; the step from
    // MB to GB works the same way.
    const std::vector<std::pair<std::int64_t, const char*>> cases{
        {0, "0.00KB"},
        {1, "0.00KB"},
        {1536, "1.50KB"},
        {1048576, "1024.00KB"},
        {1048577, "1.00MB"},
        {1572864, "1.50MB"},
        {1073741824, "1024.00MB"},
        {1073741825, "1.00GB"},
        {5368709120, "5.00GB"},
        // 2^24 + 1 bytes: single precision cannot tell it from 2^24.
        {16777217, "16.00MB"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(VersionHelper::ToFileSizeDisplay(size), text) << size;
}

TEST_F(VersionHelperTest, ApplicationVersionGate) {
    struct Case {
        host::RuntimePlatform platform;
        bool editor;
        std::optional<std::string> newest;
        std::optional<std::vector<std::string>> others;
        bool accepted;
    };
    using P = host::RuntimePlatform;
    // The running application is 1.4.0. On the phone platforms it passes if it equals the newest
    // version or one of the others, compared as exact text, so a trailing space is enough to fail.
    // With no versions given it is refused. The Windows player and the editor pass whatever the
    // list says.
    const std::vector<Case> cases{
        {P::Android, false, "1.4.0", std::nullopt, true},
        {P::Android, false, "1.5.0", std::nullopt, false},
        {P::Android, false, "1.5.0", std::vector<std::string>{"1.3.0", "1.4.0"}, true},
        {P::Android, false, "1.5.0", std::vector<std::string>{"1.4.0 "}, false},
        {P::Android, false, "1.4.0 ", std::nullopt, false},
        {P::Android, false, std::nullopt, std::nullopt, false},
        {P::IPhonePlayer, false, "1.5.0", std::nullopt, false},
        {P::WindowsPlayer, false, "1.5.0", std::nullopt, true},
        {P::WindowsEditor, true, "1.5.0", std::nullopt, true},
        {P::LinuxPlayer, true, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The current settings are copied and only platform and editor flag replaced, so the
        // application version stays the same from row to row.
        host::ApplicationSettings settings = host::Application::settings();
        settings.platform = c.platform;
        settings.isEditor = c.editor;
        host::Application::Configure(settings);
        GameServerGroup group;
        group.PackageVersion = c.newest;
        group.OtherVersion = c.others;
        EXPECT_EQ(VersionHelper::AcceptsApplicationVersion(group), c.accepted)
            << host::ToString(c.platform) << " newest " << c.newest.value_or("none");
    }
}

// Installs a simulated device anew for each situation and asks again. Only a package that is
// really found counts as installed.
TEST_F(VersionHelperTest, TapTapInstalledAsksThePackageManager) {
    auto settings = host::android::SimulatedAndroidSettings::Responsive();
    auto android = host::android::SimulatedAndroid::Install(settings);
    EXPECT_FALSE(TapTapHelper::TapTapInstalled());

    settings.installedPackages = {"com.taptap"};
    android = host::android::SimulatedAndroid::Install(settings);
    EXPECT_TRUE(TapTapHelper::TapTapInstalled());

    auto failing = settings;
    // An exception from the package manager is taken as not installed and does not reach the
    // caller.
    failing.failures["android.content.pm.PackageManager#getPackageInfo"] = "java.lang.SecurityException: denied";
    android = host::android::SimulatedAndroid::Install(failing);
    EXPECT_FALSE(TapTapHelper::TapTapInstalled());

    // The package is still listed here, so the answer turns false on account of the missing
    // activity alone.
    auto noActivity = settings;
    noActivity.hasActivity = false;
    android = host::android::SimulatedAndroid::Install(noActivity);
    EXPECT_FALSE(TapTapHelper::TapTapInstalled());

    // The working device with the package is put back first, so that the platform is the one thing
    // that differs in the last check.
    android = host::android::SimulatedAndroid::Install(settings);
    host::ApplicationSettings ios = host::Application::settings();
    ios.platform = host::RuntimePlatform::IPhonePlayer;
    host::Application::Configure(ios);
    EXPECT_FALSE(TapTapHelper::TapTapInstalled()) << "no bridge off Android";
}

}  // namespace

}  // namespace resident

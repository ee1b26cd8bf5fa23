/*
 * Runs the login update flow from Initial on the view to its hand-over, against a loopback server
 * that can be told to fail. The stages follow one another: server list, version initialisation,
 * version files, content download, resource manager. The tests advance frames until a box appears
 * or the "download_finish" phase is recorded, and click the box as a player would. What happened
 * is then read from progress posts, phases, milestones in the log and request counts per path.
 * Some failures are set up in the progress callback, so that they strike between two stages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "crates/Crates.h"
#include "crates/CratesOperation.h"
#include "crates/CratesSettings.h"
#include "host/android/SimulatedAndroid.h"
#include "host/app/Application.h"
#include "host/localization/Localization.h"
#include "host/text/Strings.h"
#include "login/LoginFlowFixture.h"
#include "login/LoginUpdatePanelMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

using host::test::HttpFault;
using login_test::ProgressPost;

class LoginUpdateFlowTest : public login_test::LoginFlowFixture {
protected:
    // Keeps the order of posting, so front and back of the result are the start and the end of a
    // stage.
    std::vector<ProgressPost> PostsOf(std::string_view key) const {
        std::vector<ProgressPost> out;
        for (const auto& p : posts)
            if (p.key == key) out.push_back(p);
        return out;
    }
};

TEST_F(LoginUpdateFlowTest, AFreshInstallAsksOnceDownloadsAndHandsOver) {
    view->Initial();
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(BoxTitle(), "下载更新");
    const auto size = BoxContent();
    EXPECT_EQ(size.rfind("检测到大小为", 0), 0u) << size;
    // The number is left open; the text has to show the size in KB.
    EXPECT_NE(size.find(" KB的内容需要更新 是否开始下载"), std::string::npos) << size;
    EXPECT_FALSE(tips->BtnCancel->sceneObject().activeSelf()) << "one button";
    EXPECT_EQ(tips->DesConfirm->text, "确定");

    Confirm();
    EXPECT_FALSE(BoxShown());
    // RunToTheEnd confirms any box it meets and returns the titles, so an empty result means that
    // no further box appeared.
    EXPECT_TRUE(RunToTheEnd().empty()) << "no second question";
    EXPECT_EQ(recorder->phases(),
              (std::vector<std::string>{"check_version_begin", "check_serverlist_cdn", "got_serverlist_file",
                                        "star_download", "initial_versions_finish", "download_finish"}));
    auto milestones = Milestones();
    const std::vector<std::string> expected{"LoginUpdatePanelMgr CheckVersion Begin",
                                            "LoginUpdatePanelMgr DownloadServerListFile Begin",
                                            "LoginUpdatePanelMgr DownloadServerListFile URL Finished",
                                            "LoginUpdatePanelMgr DownloadServerListFile Finish",
                                            "LoginUpdatePanelMgr StartDownload Finish",
                                            "LoginUpdatePanelMgr InitialVersions Start",
                                            "LoginUpdatePanelMgr InitializeAsync Finish",
                                            "LoginUpdatePanelMgr CheckUpdateAsync Finish",
                                            "LoginUpdatePanelMgr CheckUpdateAsync.Download Finish",
                                            "LoginUpdatePanelMgr Download Data Start",
                                            "LoginUpdatePanelMgr Download Data Finished",
                                            "ResMgr Initial Start",
                                            "ResMgr Initial Finished",
                                            "LoginUpdatePanelMgr ResMgr Initial Finished"};
    // Compared as a whole list, so a missing, extra or reordered milestone fails.
    EXPECT_EQ(milestones, expected);
    EXPECT_TRUE(GameMgr::ResMgr->CheckExist("Config"));
    EXPECT_TRUE(log().Contains(host::LogLevel::Info, "[LoginView] DownloadFinish"));
    // The address the list's version file gave: the package base, the resources key, its folder.
    EXPECT_EQ(crates::CratesSettings::downloadURL.value(), server.url("/data/main/bundles"));
    // The list names "bundles/versions.json": the folder becomes part of the address and the last
    // part alone is the file name.
    EXPECT_EQ(crates::CratesSettings::customVersionFileName.value(), "versions.json");
}

TEST_F(LoginUpdateFlowTest, ProgressPostsMapToTheBarPositions) {
    view->Initial();
    RunToTheEnd();
    const auto bar = BarPositions();
    ASSERT_GE(bar.size(), 8u);
    // Server list, then version initialisation.
    const std::vector<float> start{0, 0.005f, 0.05f, 0.05f, 0.08f};
    // The value 0.05 appears twice because version initialisation begins where the server list
    // ended.
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(bar[i], start[i], 1e-6) << i;

    auto positions = [&](std::string_view key) {
        std::vector<float> out;
        // The optional is dereferenced without a check, so the key passed in must have a bar
        // range.
        for (const auto& p : PostsOf(key)) out.push_back(*LoginView::BarPosition(key, p.progress));
        return out;
    };
    // The version files: the check to 0.09, their download to 0.10.
    const auto check = positions(GameMgr::LoadNotify_Key_GetVersion);
    ASSERT_FALSE(check.empty());
    EXPECT_NEAR(check.front(), 0.08f, 1e-6);
    // Check and download of the version files share one key, so 0.09, where the first ends and the
    // second begins, is looked for anywhere in the sequence.
    EXPECT_TRUE(std::any_of(check.begin(), check.end(), [](float f) { return std::abs(f - 0.09f) < 1e-6; }));
    EXPECT_NEAR(check.back(), 0.1f, 1e-6);
    EXPECT_TRUE(std::is_sorted(check.begin(), check.end()));
    // The content download runs over the whole bar and ends on the final message.
    const auto download = PostsOf(GameMgr::LoadNotify_Key_Download);
    // Start, at least one progress post and the final message; the access to the second to last
    // post below relies on this.
    ASSERT_GE(download.size(), 3u);
    EXPECT_EQ(download.front().progress, 0);
    EXPECT_EQ(download.front().msg, "下载更新");
    EXPECT_EQ(download.back().progress, 1);
    EXPECT_EQ(download.back().msg, "正在正在完成更新");
    const auto& last = download[download.size() - 2];
    EXPECT_TRUE(host::EndsWith(last.msg, " KB  (4/4)")) << "four bundles: " << last.msg;
    EXPECT_EQ(last.progress, 1);
    // The resource manager's list, then nothing else from this flow.
    const auto list = positions(GameMgr::LoadNotify_Key_InitialResMgr);
    ASSERT_FALSE(list.empty());
    EXPECT_NEAR(list.back(), 0.15f, 1e-6);
    // BarPositions puts -1 where a post's key has no range, so a negative value here means an
    // unmapped key.
    for (float f : bar) EXPECT_GE(f, 0) << "every post has a range";
}

// A cache file system without room for the download gets a box saying how
// much is missing, before the size question, and nothing is fetched; once
// there is room the flow asks its question.
TEST_F(LoginUpdateFlowTest, AFullDiskGetsTheBoxAndDownloadsNothing) {
    // Captured by reference below, so assigning to it later changes what the flow sees at its next
    // check.
    std::int64_t free = 1000;
    crates::CratesSettings::freeSpace = [&](const std::filesystem::path& folder) -> std::optional<std::int64_t> {
        EXPECT_EQ(folder, crates::CratesSettings::CacheFolder());
        return free;
    };
    view->Initial();
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(BoxTitle(), "提示");
    const auto text = BoxContent();
    EXPECT_EQ(text.rfind("存储空间不足 还需要", 0), 0u) << text;
    EXPECT_NE(text.find(" KB的空间才能下载更新"), std::string::npos) << text;
    EXPECT_EQ(RequestsFor(Served("zpak_data_")), 0) << "nothing downloaded";

    Confirm();
    // Confirm has already closed the first box, so this waits for a new one and does not see the
    // old one again.
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(BoxContent().rfind("存储空间不足", 0), 0u) << "checked again, still full";
    EXPECT_EQ(RequestsFor(Served("zpak_data_")), 0);

    // The cast comes before the shift because shifting a 32-bit int by 40 is undefined. The
    // result, 1 TiB, is ample for the test content.
    free = std::int64_t{1} << 40;
    Confirm();
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(BoxTitle(), "下载更新");
    Confirm();
    RunToTheEnd();
    EXPECT_TRUE(Finished());
    EXPECT_GT(RequestsFor(Served("zpak_data_")), 0);
}

TEST_F(LoginUpdateFlowTest, NothingToDownloadAsksNothing) {
    view->Initial();
    RunToTheEnd();
    ASSERT_TRUE(Finished());

    // A second start with everything in the cache.
    host::Object::Destroy(&view->sceneObject());
    // Destroy is followed by a frame so that the old view is gone before its successor is built.
    Step();
    // Finished looks for "download_finish" among these events. The one left by the first run would
    // end the second run at once.
    recorder->events.clear();
    posts.clear();
    BuildView();
    view->Initial();
    EXPECT_TRUE(RunToTheEnd().empty());
    EXPECT_TRUE(Finished());
    const auto download = PostsOf(GameMgr::LoadNotify_Key_Download);
    // With nothing to fetch there are no progress posts between these two.
    ASSERT_EQ(download.size(), 2u) << "the start and the final message";
    EXPECT_EQ(download[1].msg, "正在正在完成更新");
}

// Every failure of the flow shows its box; closing it starts that stage again,
// and the flow then runs to the hand-over.
TEST_F(LoginUpdateFlowTest, EveryFailureShowsItsBoxAndRetriesAfterTheClick) {
    // One failure per row. The arrange function runs before the flow starts and either queues
    // server faults or installs a progress callback that breaks a stage midway. The retried
    // function must be false while the box is open and true once the flow has finished.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* title;
        const char* content;
        // Evidence that the failed stage ran again.
        std::function<bool()> retried;
    };
    const char* kList = kServerListPath;
    const std::vector<Row> rows{
        {"server list not fetched", [this] { this->server.SetFault(HttpFault::ServerError, 1); }, "提示",
         "网络连接似乎出了点问题", [this, kList] { return this->RequestsFor(kList) == 2; }},
        {"version initialisation failed",
         [this] {
             // Faults are used up one per request: the server list is the first request and is
             // served, the version file is the second and fails.
             this->server.SetFaults({HttpFault::None, HttpFault::ServerError});
         },
         "网络错误", "是否重新连接服务器", [this] { return this->RequestsFor(this->Served("versions.json")) == 2; }},
        {"version check failed",
         [this] {
             // The package goes away between the versions and the check.
             this->onPost = [this, done = false](const ProgressPost& p) mutable {
                 // Progress 1 marks the end of version initialisation. The done flag lives in the
                 // callback itself and lets it fire once; without it the retry would lose its
                 // package in the same way.
                 if (done || p.key != GameMgr::LoadNotify_Key_Initial || p.progress != 1) return;
                 done = true;
                 crates::Crates::Dispose();
             };
         },
         "提示", "网络连接似乎出了点问题", [this] { return this->RequestsFor(this->Served("versions.json")) == 2; }},
        {"version files not downloaded",
         [this] {
             // Server list and version file are served, and the third request, for the file
             // starting with "main_", fails.
             this->server.SetFaults({HttpFault::None, HttpFault::None, HttpFault::ServerError});
         },
         "提示", "网络连接似乎出了点问题", [this] { return this->RequestsFor(this->Served("main_")) == 2; }},
        {"content not downloaded",
         [this] {
             this->onPost = [this, done = false](const ProgressPost& p) mutable {
                 // Progress 0 is posted as the content download starts, so the size question has
                 // been answered by then and the requests that follow fail.
                 if (done || p.key != GameMgr::LoadNotify_Key_Download || p.progress != 0) return;
                 done = true;
                 this->server.SetFault(HttpFault::ServerError);
             };
         },
         "提示", "网络连接似乎出了点问题", [this] { return this->RequestsFor(this->Served("zpak_data")) == 2; }},
        {"resource manager not ready",
         [this] {
             // The asset list's bundle is gone from the cache and cannot be fetched.
             this->onPost = [this, done = false](const ProgressPost& p) mutable {
                 // This message ends the content download and comes before the resource manager
                 // starts, so the download itself succeeds in this row.
                 if (done || p.msg != "正在正在完成更新") return;
                 done = true;
                 for (const auto& e : std::filesystem::directory_iterator(crates::CratesSettings::CacheFolder()))
                     if (e.path().filename().string().rfind("zpak_main", 0) == 0) std::filesystem::remove(e.path());
                 this->server.SetFault(HttpFault::ServerError);
             };
         },
         "网络错误", "是否重新连接服务器",
         [this] {
             // The log is cleared for each row, so the count is one for the failed start and two
             // after the retry.
             const auto m = this->Milestones();
             return std::count(m.begin(), m.end(), "ResMgr Initial Start") == 2;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh install for each row.
        crates::Crates::Dispose();
        std::filesystem::remove_all(crates::CratesSettings::CacheFolder());
        if (view) host::Object::DestroyImmediate(&view->sceneObject());
        BuildView();
        log().Clear();
        recorder->events.clear();
        // The rows expect exactly two requests for a path, so requests from earlier rows must not
        // count.
        server.ResetCounters();
        // Must come before arrange, which may install a new callback; rows without one would
        // otherwise keep the previous row's.
        onPost = nullptr;
        row.arrange();

        view->Initial();
        ASSERT_TRUE(WaitForBox());
        // Failures in the content download or the resource manager come after the size question,
        // which has to be confirmed first. The earlier stages show their failure box straight
        // away.
        if (BoxTitle() == "下载更新") {
            Confirm();
            ASSERT_TRUE(WaitForBox());
        }
        EXPECT_EQ(BoxTitle(), row.title);
        EXPECT_EQ(BoxContent(), row.content);
        // The fault is lifted while the box is still open, so a retry that did not wait for the
        // click would get through and be noticed in the next frames.
        server.SetFault(HttpFault::None);
        Step(5);
        EXPECT_TRUE(BoxShown()) << "the box waits for the player";
        EXPECT_FALSE(row.retried()) << "nothing runs again before the click";

        Confirm();
        const auto later = RunToTheEnd();
        EXPECT_TRUE(Finished());
        EXPECT_TRUE(row.retried());
        // The size is asked once per download, whatever failed on the way.
        EXPECT_LE(std::count(later.begin(), later.end(), std::string("下载更新")), 1);
        if (std::string(row.name) == "content not downloaded") {
            // The question was confirmed before this failure, so the retry has to resume the
            // download without showing any box.
            EXPECT_TRUE(later.empty()) << "asked once";
        }
    }
}

TEST_F(LoginUpdateFlowTest, AnOutdatedApplicationOpensTheNewPackageOrOnlyQuits) {
    // The url has a default, so a case names an address just where it differs; opens is the
    // expected outcome.
    struct Case {
        const char* channel;
        bool storeInstalled;
        bool opens;
        const char* url = "https://shop.example/resident.apk";
    };
    // The second case has the same address as the first but opens nothing: on the store channel
    // without the store installed, the application just quits. With the store installed, the third
    // case opens the address.
    for (const auto& c :
         {Case{"android_pt", false, true}, Case{"android-TapTap", false, false}, Case{"android-taptap", true, true},
          // Only a web page goes to the system's handler.
          Case{"android_pt", false, false, "file:///etc/passwd"},
          Case{"android_pt", false, false, "intent://shop#Intent;end"}}) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.url);
        SetPackage("cn", c.channel);
        auto settings = host::android::SimulatedAndroidSettings::Responsive();
        if (c.storeInstalled) settings.installedPackages = {"com.taptap"};
        auto android = host::android::SimulatedAndroid::Install(settings);
        // The application is version 1.4.0, which matches neither 2.0.0 nor the also accepted
        // 1.9.0, so it counts as outdated.
        ServeList(std::string(R"({"PackageVersion": "2.0.0", "OtherVersion": ["1.9.0"], "NewPackageUrl": ")") + c.url +
                  "\"}");
        if (view) host::Object::DestroyImmediate(&view->sceneObject());
        BuildView();
        recorder->events.clear();

        view->Initial();
        ASSERT_TRUE(WaitForBox());
        EXPECT_EQ(BoxTitle(), "版本更新");
        EXPECT_EQ(BoxContent(), "当前版本 1.4.0\n最新版本 2.0.0");
        // Checked before the click, so that the quit seen afterwards belongs to this case and not
        // to an earlier one.
        EXPECT_FALSE(host::Application::quitRequested());
        Confirm();
        EXPECT_TRUE(host::Application::quitRequested());
        const auto& opened = host::Application::openedURLs();
        // Comparing the whole list also rules out a second opening.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        Step(3);
        EXPECT_EQ(recorder->phases().back(), "got_serverlist_file") << "no download starts";
    }
}

TEST_F(LoginUpdateFlowTest, TheBackButtonClosesABoxAsConfirmDoes) {
    // One request fails and the next is served, so the two requests expected below are the failure
    // and its retry.
    server.SetFault(HttpFault::ServerError, 1);
    view->Initial();
    ASSERT_TRUE(WaitForBox());
    Back();
    EXPECT_FALSE(BoxShown());
    RunToTheEnd();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(RequestsFor(kServerListPath), 2);
}

TEST_F(LoginUpdateFlowTest, TheFlowStopsWhenItsViewGoes) {
    view->Initial();
    ASSERT_TRUE(WaitForBox());
    host::Object::Destroy(&view->sceneObject());
    Step(3);
    EXPECT_FALSE(LoginView::Instance.value());
    EXPECT_FALSE(GameRegistry::LoginViewInstance.value());
    // Reset after three frames, so requests made before the view went are not counted against the
    // thirty frames that follow.
    server.ResetCounters();
    Step(30);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(Finished());
}

TEST_F(LoginUpdateFlowTest, DownloadProgressText) {
    // The operation is filled in by hand, so the text can be checked without a real download.
    crates::DownloadOperation op;
    op.totalSize = 4 * 1048576;
    op.downloadedBytes = 1572864;
    op.progress = 0.375f;
    // A file counts as done when its downloaded bytes reach its size of 100. Files 0 to 2 do, file
    // 3 stops at 40 and the rest are at 0, which gives 3/10.
    for (int i = 0; i < 10; ++i) op.files.push_back({"b", "f", 100, "", i < 3 ? 100 : (i == 3 ? 40 : 0)});
    view->Initial();
    // Initial may already have posted progress of its own, which would upset the count of one.
    posts.clear();
    view->LoginUpdatePanelMgr->DownloadAsyncUpdated(op);
    ASSERT_EQ(posts.size(), 1u);
    // 1572864 / 1048576 is 1.5 and the total is exactly 4, so trailing zeros are left out here.
    EXPECT_EQ(posts[0].msg, "1.5 MB/4 MB  (3/10)");
    EXPECT_EQ(posts[0].key, GameMgr::LoadNotify_Key_Download);
    EXPECT_EQ(posts[0].progress, 0.375f);

    // One byte over 1 MB still reads "1.00MB", as this text has two fixed decimals, while the
    // slider takes the exact ratio of the bytes, about 0.25.
    view->LoginUpdatePanelMgr->OnTotalProgress(1048577, 4 * 1048576);
    EXPECT_EQ(panel->DesProgress->text, "1.00MB/4.00MB");
    EXPECT_FLOAT_EQ(panel->SliderProgress->value(), 1048577.0f / (4 * 1048576));
}

// The platform is settled in the fixture's constructor, so the web player needs a fixture of its
// own.
class WebPlayerFlowTest : public login_test::LoginFlowFixture {
protected:
    WebPlayerFlowTest() : LoginFlowFixture(host::RuntimePlatform::WebGLPlayer) {}
};

TEST_F(WebPlayerFlowTest, SkipsTheContentDownloadButStillStartsTheResourceManager) {
    view->Initial();
    EXPECT_TRUE(RunToTheEnd().empty()) << "no question";
    EXPECT_TRUE(Finished());
    for (const auto& p : posts) EXPECT_NE(p.key, GameMgr::LoadNotify_Key_Download) << p.msg;
    // The resource manager finds its asset although the download stage was passed over.
    EXPECT_TRUE(GameMgr::ResMgr->CheckExist("Config"));
    const auto m = Milestones();
    // RunToTheEnd would also confirm a box on the way, so the absent milestone is separate proof
    // that the stage never began.
    EXPECT_EQ(std::count(m.begin(), m.end(), "LoginUpdatePanelMgr Download Data Start"), 0);
}

}  // namespace

}  // namespace resident

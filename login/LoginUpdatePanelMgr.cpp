/*
 * Runs the login screen's update as one chain, from fetching the server list to
 * LoginView::DownloadFinish. Run starts ServerListSteps as a routine on the panel's scene object;
 * once the application version is accepted, that launches StartDownload as a task, which awaits
 * InitialVersions, then DownloadData except on the web player, then the resource manager. Progress
 * travels as notifications that LoginView turns into a bar position and hands back to
 * ShowProgress. The two references set by Initial are the shared stop signal: OnDestroy clears
 * them, and the tasks test alive() after their waits before touching the view.
 */
#include "login/LoginUpdatePanelMgr.h"

#include <algorithm>
#include <exception>

#include "core/CoroutineMgr.h"
#include "core/INotificationCentre.h"
#include "core/LogMgr.h"
#include "crates/Crates.h"
#include "crates/CratesSettings.h"
#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/tasks/WaitUntil.h"
#include "host/text/Format.h"
#include "host/text/Strings.h"
#include "login/GameStarReport.h"
#include "login/LoginView.h"
#include "login/TapTapHelper.h"
#include "registry/GameConfig.h"
#include "registry/GameRegistry.h"
#include "registry/LocalLocalizeTool.h"
#include "resources/ResMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {

using Phase = GameRegistry::GameStarPhase;

// The Chinese string in each call is the lookup term itself, so changing its wording also changes
// which translation is looked up.
std::string T(std::string_view term) {
    return LocalLocalizeTool::GetLocalTranslate(term);
}

void Milestone(std::string_view state) {
    LogMgr::LogTimeToLocalServer(state);
}

bool IsWebPlayer() {
    return host::Application::platform() == host::RuntimePlatform::WebGLPlayer;
}

// The address comes from the server list: only a web page goes to the system's
// URL handler, never a file, a custom scheme or anything else it would run.
void OpenWebPage(const std::string& url) {
    const std::string lower = host::ToLowerInvariant(url);
    if (host::StartsWith(lower, "https://") || host::StartsWith(lower, "http://")) {
        host::Application::OpenURL(url);
        return;
    }
    host::Log::Warning("[LoginUpdatePanelMgr] not a web address, not opened: " + url);
}

// What GameMgr::CatchProgress reads of an operation of the asset package.
struct PackageProgress {
    // Shared ownership keeps the operation alive for as long as this adapter exists.
    std::shared_ptr<crates::CratesOperation> operation;
    float progress() const { return operation->progress; }
    bool isDone() const { return operation->isDone(); }
};

// Wraps the operation in the adapter and hands it to CatchProgress with the action. The task
// carries no result, so callers keep their own pointer to the operation and look at succeeded()
// afterwards.
host::Task<void> Relay(std::shared_ptr<crates::CratesOperation> operation, std::function<void(float)> action) {
    return GameMgr::CatchProgress(std::make_shared<PackageProgress>(PackageProgress{std::move(operation)}),
                                  std::move(action));
}

}  // namespace

// Must come before Run: without both references alive() is false and StartDownloadServerList
// returns without starting anything.
void LoginUpdatePanelMgr::Initial(resident::LoginView* loginView, LoginUpdatePanel* panel) {
    LoginView = loginView;
    View = panel;
}

void LoginUpdatePanelMgr::Run() {
    GameStarReport::Send(Phase::check_version_begin);
    StartDownloadServerList();
}

// Also the retry entry from the error box, which may be closed after the view has gone; hence the
// alive() test before View is used.
void LoginUpdatePanelMgr::StartDownloadServerList() {
    if (!alive() || !GameMgr::CoroutineMgr) return;
    GameMgr::CoroutineMgr->Run(&View->sceneObject(), DownloadServerLit());
}

// The steps live in a static function that takes the shared pointer as a parameter, so the
// coroutine frame owns the flow. A member coroutine would hold just a raw this across its waits.
host::Routine LoginUpdatePanelMgr::DownloadServerLit() {
    return ServerListSteps(shared_from_this());
}

host::Routine LoginUpdatePanelMgr::ServerListSteps(std::shared_ptr<LoginUpdatePanelMgr> self) {
    Milestone("LoginUpdatePanelMgr CheckVersion Begin");
    PostProgress(T("正在查找游戏更新"), 0, GameMgr::LoadNotify_Key_GetServerList);
    co_yield host::WaitForSeconds{0.1f};
    // The view may have been destroyed during the wait, and the next step uses View.
    if (!self->alive()) co_return;

    // One helper is added and kept for later attempts, so a retry does not pile up components and
    // the helper's fetch counter carries on.
    if (!self->_helper) self->_helper = self->View->sceneObject().AddComponent<VersionHelper>();
    // Shared, because the error callback is copied into the helper's routine while the flag is
    // read here after that routine has ended.
    auto anyError = std::make_shared<bool>(false);
    PostProgress(T("正在查找游戏更新"), 0.1f, GameMgr::LoadNotify_Key_GetServerList);
    Milestone("LoginUpdatePanelMgr DownloadServerListFile Begin");
    if (!GameMgr::CoroutineMgr) co_return;
    // Weak, so that a box still open does not keep the flow alive through its callback.
    std::weak_ptr<LoginUpdatePanelMgr> weak = self;
    // Called from VersionHelper::ReportOutcome, before the wait below ends. It marks the failure
    // and shows the box; closing the box starts a fresh routine, while this one stops at the
    // anyError test.
    auto onError = [weak, anyError](std::int32_t) {
        *anyError = true;
        auto flow = weak.lock();
        if (!flow) return;
        flow->Box(T("提示"), T("网络连接似乎出了点问题"), T("确定"), [weak] {
            if (auto again = weak.lock()) again->StartDownloadServerList();
        });
    };
    co_yield GameMgr::CoroutineMgr->Run(&self->View->sceneObject(), self->_helper->GetServerListFile(onError));

    Milestone("LoginUpdatePanelMgr DownloadServerListFile Finish");
    GameStarReport::Send(Phase::got_serverlist_file);
    PostProgress(T("正在查找游戏更新"), 1, GameMgr::LoadNotify_Key_GetServerList);
    if (*anyError) {
        GameStarReport::Send(Phase::check_version_base_failure);
        co_return;
    }
    const auto group = GameConfig::GameServerGroup.value();
    if (group && VersionHelper::AcceptsApplicationVersion(*group)) {
        // Forget lets the task run on after this routine ends; StartDownload holds its own shared
        // pointer for that.
        self->StartDownload().Forget();
        co_return;
    }
    if (group) self->ShowOutdatedApplication(*group);
}

// An absent version or address in the group becomes an empty string, so the box still appears.
void LoginUpdatePanelMgr::ShowOutdatedApplication(const GameServerGroup& group) {
    const std::string content = host::Format(T("当前版本 {0}"), host::Application::version()) + "\n" +
                                host::Format(T("最新版本 {0}"), group.PackageVersion.value_or(""));
    const std::string newPackageUrl = group.NewPackageUrl.value_or("");
    Box(T("版本更新"), content, T("确定"), [newPackageUrl] {
        // Closing the box quits the application in either case. The page is opened first if there
        // is an address and, on a channel whose id ends in "taptap" in whatever letter case, if
        // the TapTap store is installed as well.
        const bool taptapChannel =
            host::EndsWith(host::ToLowerInvariant(GameConfig::GamePackage_ChannelId()), "taptap");
        if (!newPackageUrl.empty() && (!taptapChannel || TapTapHelper::TapTapInstalled())) OpenWebPage(newPackageUrl);
        host::Application::Quit();
    });
}

host::Task<void> LoginUpdatePanelMgr::StartDownload() {
    // Keeps the flow alive across the waits below, as the caller forgets the task.
    auto self = shared_from_this();
    Milestone("LoginUpdatePanelMgr StartDownload Finish");
    GameMgr::SetUpVersions();
    GameStarReport::Send(Phase::star_download);
    auto versions = InitialVersions();
    co_await versions;
    if (!alive()) co_return;

    // The web player goes straight from the version files to the resource manager, and this task
    // then posts nothing under the download key.
    if (!IsWebPlayer()) {
        Milestone("LoginUpdatePanelMgr Download Data Start");
        auto download = DownloadData();
        co_await download;
        if (!alive()) co_return;
        Milestone("LoginUpdatePanelMgr Download Data Finished");
    }
    GameStarReport::Send(Phase::initial_versions_finish);
    if (!IsWebPlayer()) PostProgress(T("正在正在完成更新"), 1, GameMgr::LoadNotify_Key_Download);

    bool loadFinished = false;
    while (!loadFinished) {
        if (auto* resMgr = GameMgr::ResMgr.get()) {
            // C++ does not allow co_await in a catch handler, so the handler just logs and leaves
            // loadFinished false. The retry question further down serves an exception, a false
            // result and a missing resource manager alike.
            try {
                auto initial = resMgr->Initial();
                loadFinished = co_await initial;
            } catch (const std::exception& e) {
                // An unreadable asset list is a failed start like any other: the player may retry.
                host::Log::Exception(e);
            }
        } else {
            host::Log::Error("[LoginUpdatePanelMgr] no resource manager to initialise");
        }
        // Tested before loadFinished, so a view lost during a successful start does not reach the
        // hand-over.
        if (!alive()) co_return;
        if (loadFinished) break;
        auto closed = Ask(T("网络错误"), T("是否重新连接服务器"), T("确定"));
        co_await closed;
        if (!alive()) co_return;
    }
    Milestone("LoginUpdatePanelMgr ResMgr Initial Finished");
    GameStarReport::Send(Phase::download_finish);
    // No wait lies between the last alive() test and this call, so LoginView is still set.
    LoginView->DownloadFinish();
}

// A retry starts over with InitializeAsync, whichever step failed. The loop ends with a succeeded
// download or a lost view, and the caller must test alive() to tell the two apart.
host::Task<void> LoginUpdatePanelMgr::InitialVersions() {
    auto self = shared_from_this();
    const auto key1 = GameMgr::LoadNotify_Key_Initial;
    const auto key2 = GameMgr::LoadNotify_Key_GetVersion;
    for (;;) {
        Milestone("LoginUpdatePanelMgr InitialVersions Start");
        PostProgress(T("检测更新"), 0, key1);
        auto initialize = crates::Crates::InitializeAsync();
        auto initialized = initialize->Task();
        co_await initialized;
        if (!alive()) co_return;
        Milestone("LoginUpdatePanelMgr InitializeAsync Finish");
        PostProgress(T("检测更新"), 1, key1);
        if (!initialize->succeeded()) {
            auto closed = Ask(T("网络错误"), T("是否重新连接服务器"), T("确定"));
            co_await closed;
            if (!alive()) co_return;
            continue;
        }

        auto check = crates::Crates::CheckUpdateAsync();
        // The relay ends once the check is done, after its last post.
        auto checked = Relay(check, [key2](float f) { PostProgress(T("检测更新"), f * 0.5f, key2); });
        co_await checked;
        if (!alive()) co_return;
        Milestone("LoginUpdatePanelMgr CheckUpdateAsync Finish");
        if (!check->succeeded()) {
            auto closed = Ask(T("提示"), T("网络连接似乎出了点问题"), T("确定"));
            co_await closed;
            if (!alive()) co_return;
            continue;
        }

        auto download = check->Download();
        auto downloaded = Relay(download, [key2](float f) { PostProgress(T("检测更新"), 0.5f + f * 0.5f, key2); });
        co_await downloaded;
        if (!alive()) co_return;
        Milestone("LoginUpdatePanelMgr CheckUpdateAsync.Download Finish");
        if (download->succeeded()) co_return;
        auto closed = Ask(T("提示"), T("网络连接似乎出了点问题"), T("确定"));
        co_await closed;
        if (!alive()) co_return;
    }
}

// The fetched bytes and room for the largest file once more (its partial
// copy and the file itself can be on disk together), against what the cache's
// file system has free; 0 when it fits or the free space is unknown.
std::int64_t LoginUpdatePanelMgr::MissingSpace(const crates::DownloadSizeOperation& size) {
    // Example: 500 bytes to fetch, a largest file of 200 and 600 free need 700, so 100 are
    // missing; with 700 free the result is 0.
    std::int64_t largest = 0;
    for (const auto& change : size.changes) largest = std::max(largest, change.size);
    std::int64_t needed = 0;
    // A sum past the 64-bit range is capped at the maximum instead of wrapping to a negative need,
    // which would look as if it fits.
    if (__builtin_add_overflow(size.downloadSize, largest, &needed)) needed = INT64_MAX;
    const auto free = crates::CratesSettings::CacheFreeBytes();
    return free && *free < needed ? needed - *free : 0;
}

// Measures again on each pass, so after a failure the size and the free room reflect the current
// state. Ends when nothing has changed, when the download succeeds or when the view is gone.
host::Task<void> LoginUpdatePanelMgr::DownloadData() {
    auto self = shared_from_this();
    // Lives outside the loop, so a retry after a failed download does not ask again.
    bool anyConfirm = false;
    for (;;) {
        PostProgress(T("下载更新"), 0, GameMgr::LoadNotify_Key_Download);
        std::vector<std::string> names;
        for (const auto* manifest : crates::Crates::Manifests()) names.push_back(manifest->name);
        auto size = crates::Crates::GetDownloadSizeAsync(names);
        auto sized = size->Task();
        co_await sized;
        if (!alive()) co_return;
        // A size that could not be worked out is a failed download, not "nothing to do".
        if (size->succeeded()) {
            // Tests the changes, not the byte count: changes with a downloadSize of 0 skip the
            // question but still go through DownloadAsync.
            if (size->changes.empty()) co_return;
            // Checked before the question: a download that cannot fit is not
            // started, and the box says how much room is missing.
            if (const auto missing = MissingSpace(*size); missing > 0) {
                auto closed = Ask(
                    T("提示"),
                    host::Format(T("存储空间不足 还需要{0}的空间才能下载更新"), crates::Crates::FormatBytes(missing)),
                    T("确定"));
                co_await closed;
                if (!alive()) co_return;
                // Back to measuring, so room the player has freed meanwhile counts.
                continue;
            }
            if (!anyConfirm && size->downloadSize > 0) {
                auto confirmed = Ask(T("下载更新"),
                                     host::Format(T("检测到大小为{0}的内容需要更新 是否开始下载"),
                                                  crates::Crates::FormatBytes(size->downloadSize)),
                                     T("确定"));
                // Ask returns no answer, so closing the box in either way goes on with the
                // download.
                co_await confirmed;
                if (!alive()) co_return;
                anyConfirm = true;
            }
            std::weak_ptr<LoginUpdatePanelMgr> weak = self;
            // The callback holds a weak pointer, so the download operation does not keep the flow
            // alive; once the flow is gone, updates are dropped.
            auto download = size->DownloadAsync([weak](const crates::DownloadOperation& files) {
                if (auto flow = weak.lock()) flow->DownloadAsyncUpdated(files);
            });
            auto downloaded = download->Task();
            co_await downloaded;
            if (!alive()) co_return;
            if (download->succeeded()) co_return;
        }
        // Reached when either the measuring or the download failed.
        auto closed = Ask(T("提示"), T("网络连接似乎出了点问题"), T("确定"));
        co_await closed;
        if (!alive()) co_return;
    }
}

void LoginUpdatePanelMgr::DownloadAsyncUpdated(const crates::DownloadOperation& files) {
    const auto count = static_cast<std::int64_t>(files.files.size());
    // A file is unfinished while it has fewer bytes than its size, so an empty file counts as done
    // from the start. With three files, two complete and one at 10 of 40 bytes, remaining is 1 and
    // the text ends in "(2/3)".
    const auto remaining = std::count_if(files.files.begin(), files.files.end(),
                                         [](const crates::DownloadFile& f) { return f.downloadedSize < f.size; });
    const std::int64_t done = std::clamp<std::int64_t>(count - remaining, 0, count);
    const std::string text = crates::Crates::FormatBytes(files.downloadedBytes) + "/" +
                             crates::Crates::FormatBytes(files.totalSize) + "  (" + std::to_string(done) + "/" +
                             std::to_string(count) + ")";
    PostProgress(text, files.progress, GameMgr::LoadNotify_Key_Download);
}

void LoginUpdatePanelMgr::OnTotalProgress(std::int64_t downloaded, std::int64_t total) {
    // Nothing to fetch is all fetched.
    const float fraction = total > 0 ? static_cast<float>(downloaded) / static_cast<float>(total) : 1.0f;
    ShowProgress(VersionHelper::ToFileSizeDisplay(downloaded) + "/" + VersionHelper::ToFileSizeDisplay(total),
                 fraction);
}

// Static and independent of the view, so progress callbacks can post without holding the flow.
// Without a notification centre the post is dropped. The progress must be stored as a float,
// because LoginView reads it back as one.
void LoginUpdatePanelMgr::PostProgress(const std::string& msg, float progress, std::string_view key) {
    if (!GameMgr::NC) return;
    GameMgr::NC->Post(GameMgr::LoadNotify, NotifyTable::Make({{std::string(GameMgr::LoadNotify_Key), std::string(key)},
                                                              {std::string(GameMgr::LoadNotify_Msg), msg},
                                                              {std::string(GameMgr::LoadNotify_Progress), progress}}));
}

// Writes the value as it is: for notifications, LoginView::OnLoadNotify has already converted the
// stage's progress into a bar position. Either widget may be unset.
void LoginUpdatePanelMgr::ShowProgress(const std::string& msg, float progress) {
    if (!View) return;
    if (View->SliderProgress) View->SliderProgress->SetValue(progress);
    if (View->DesProgress) View->DesProgress->text = msg;
}

// Clearing both makes alive() false, which ends a pending Ask and stops the tasks at their next
// test. LoginView calls this from its own OnDestroy.
void LoginUpdatePanelMgr::OnDestroy() {
    LoginView = nullptr;
    View = nullptr;
}

void LoginUpdatePanelMgr::Box(const std::string& title, const std::string& content, const std::string& button,
                              std::function<void()> onClose) {
    // Without a message box nothing is shown and onClose is not called, so LoginView must create
    // MessageBoxTipsViewMgr before it starts the flow.
    if (!LoginView || !LoginView->MessageBoxTipsViewMgr) return;
    // Confirm and back close the box alike.
    LoginView->MessageBoxTipsViewMgr->Show(title, content, button, "", [onClose = std::move(onClose)](bool) {
        if (onClose) onClose();
    });
}

// The strings are taken by value because callers pass temporaries and await in a later statement;
// references would dangle by then. The task ends on a closed box or a lost view without saying
// which, hence the alive() test after each Ask.
host::Task<void> LoginUpdatePanelMgr::Ask(std::string title, std::string content, std::string button) {
    auto self = shared_from_this();
    // Shared with the box's callback, which may still run after this task has ended because the
    // view went away.
    auto closed = std::make_shared<bool>(false);
    Box(title, content, button, [closed] { *closed = true; });
    host::WaitUntil answered([closed, self] { return *closed || !self->alive(); });
    co_await answered;
}

}  // namespace resident

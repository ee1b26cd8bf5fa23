#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/object/Object.h"
#include "host/routines/Routine.h"
#include "host/tasks/Task.h"
#include "login/LoginUpdatePanel.h"
#include "login/VersionHelper.h"

namespace resident {

namespace crates {
class DownloadOperation;
class DownloadSizeOperation;
}  // namespace crates

class LoginView;

// Drives the update flow of the login screen: the server list and the
// application-version gate, the content versions, one question before a
// download, the download, the resource manager, and the hand-over to the
// start-up controller. Every stage posts "LoginView.LoadNotify"; every failure
// shows a box and the stage starts again once the player closes it. Nothing
// gives up on its own, and the flow stops when its view goes away.
class LoginUpdatePanelMgr : public std::enable_shared_from_this<LoginUpdatePanelMgr> {
public:
    host::Ref<LoginUpdatePanel> View;
    host::Ref<resident::LoginView> LoginView;

    void Initial(resident::LoginView* loginView, LoginUpdatePanel* panel);
    // Starts the flow with the server list.
    void Run();
    // Starts the server-list routine again (after its box closed).
    void StartDownloadServerList();
    // The server-list routine, across frames.
    host::Routine DownloadServerLit();
    // Versions, content download, resource manager, then the hand-over.
    host::Task<void> StartDownload();
    // Until the server's version files are current.
    host::Task<void> InitialVersions();
    // Until the changed content is downloaded; asks once per call.
    host::Task<void> DownloadData();
    // Progress of the content download: "<bytes>/<total>  (<files done>/<files>)".
    void DownloadAsyncUpdated(const crates::DownloadOperation& files);
    void OnTotalProgress(std::int64_t downloaded, std::int64_t total);
    // Posts "LoginView.LoadNotify" with the stage key, the text and the progress.
    static void PostProgress(const std::string& msg, float progress, std::string_view key);
    void ShowProgress(const std::string& msg, float progress);
    void OnDestroy();

private:
    static host::Routine ServerListSteps(std::shared_ptr<LoginUpdatePanelMgr> self);
    bool alive() const { return View && LoginView; }
    // A box with one button; `onClose` runs whichever way it closes.
    void Box(const std::string& title, const std::string& content, const std::string& button,
             std::function<void()> onClose);
    // A box with one button, awaited until the player closes it (or the view goes).
    host::Task<void> Ask(std::string title, std::string content, std::string button);
    void ShowOutdatedApplication(const GameServerGroup& group);
    static std::int64_t MissingSpace(const crates::DownloadSizeOperation& size);

    host::Ref<VersionHelper> _helper;
};

}  // namespace resident

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Notify.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/scene/ServiceSlot.h"
#include "host/tasks/Task.h"
#include "host/ui/Button.h"
#include "host/ui/Text.h"
#include "login/LoginMessageBoxInputView.h"
#include "login/LoginMessageBoxTipsView.h"
#include "login/LoginMessageBoxTipsViewMgr.h"
#include "login/LoginUpdatePanel.h"
#include "login/LoginUpdatePanelMgr.h"
#include "registry/GameRegistry.h"
#include "registry/ILoginView.h"

namespace resident {

class LoginView;

struct LoginViewState final : host::EngineService {
    explicit LoginViewState(host::Engine&) {}
    host::Ref<LoginView> Instance;
};

// The login screen: the update progress, the application version, the
// channel's filing notice and the age-rating notice. It owns the update flow
// and the message box through which the flow and the start-up controller ask
// the player; the controller reaches it through the registry.
class LoginView final : public host::Component, public ILoginView {
public:
    static constexpr const char* kTypeName = "LoginView";
    static void RegisterType();

    static constexpr std::string_view LoadNotify = GameRegistry::LoadNotify;
    static constexpr std::string_view LoadNotify_Key = GameRegistry::LoadNotify_Key;
    static constexpr std::string_view LoadNotify_Msg = GameRegistry::LoadNotify_Msg;
    static constexpr std::string_view LoadNotify_Progress = GameRegistry::LoadNotify_Progress;
    static constexpr std::string_view LoadNotify_Key_GetServerList = GameRegistry::LoadNotify_Key_GetServerList;
    static constexpr std::string_view LoadNotify_Key_Initial = GameRegistry::LoadNotify_Key_Initial;
    static constexpr std::string_view LoadNotify_Key_GetVersion = GameRegistry::LoadNotify_Key_GetVersion;
    static constexpr std::string_view LoadNotify_Key_Download = GameRegistry::LoadNotify_Key_Download;
    static constexpr std::string_view LoadNotify_Key_LoadHotfix = GameRegistry::LoadNotify_Key_LoadHotfix;
    static constexpr std::string_view LoadNotify_Key_InitialResMgr = GameRegistry::LoadNotify_Key_InitialResMgr;
    // The child of ViewPanel that carries the filing notice.
    static constexpr std::string_view FilingNoticeName = "DesInfo_BeiAn";

    // ---- Scene settings ----
    host::Ref<LoginMessageBoxTipsView> TipsView;
    host::Ref<LoginMessageBoxInputView> InputView;
    host::Ref<resident::LoginUpdatePanel> LoginUpdatePanel;
    host::Ref<host::Text> DesVersion;
    host::Ref<host::Text> DesBuildVersion;
    host::Ref<host::SceneObject> ViewPanel;
    host::Ref<host::SceneObject> AgeTipsView;
    // The scene's buttons that open and close the age-rating notice.
    host::Ref<host::Button> BtnAgeTips;
    host::Ref<host::Button> BtnCloseAgeTips;

    // ---- Made by Initial ----
    std::shared_ptr<LoginMessageBoxTipsViewMgr> MessageBoxTipsViewMgr;
    std::shared_ptr<resident::LoginUpdatePanelMgr> LoginUpdatePanelMgr;

    // The live view, or none.
    static inline host::ServiceSlot<LoginViewState, &LoginViewState::Instance> Instance;

    // Starts the update flow and, across frames, the progress display.
    void Initial() override;
    void ShowMessageBox(std::string title, std::string content, std::string confirmName, std::string cancelName,
                        std::function<void(bool)> callback) override;
    // Hands over to the start-up controller without waiting.
    void DownloadFinish();
    void OpenAgeTips();
    void CloseAgeTips();

    // Where a stage's progress puts the bar; none for a key without a range.
    static std::optional<float> BarPosition(std::string_view key, float progress);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    host::Task<void> InitialSteps();
    void OnLoadNotify(Notify& notify);
    void SetFilingNotice();
};

}  // namespace resident

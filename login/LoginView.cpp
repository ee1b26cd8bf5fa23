/*
 * Ties the login scene's widgets to the update flow and the message box. Awake publishes the view
 * and wires the age-notice buttons; Initial creates the message box, starts the flow and, once a
 * GameMgr instance exists, subscribes to progress notifications. Those arrive in OnLoadNotify, are
 * mapped to a stage's part of the bar by BarPosition and reach the panel through the flow object.
 * When the flow is through, it calls DownloadFinish, which passes control to GameMgr.
 */
#include "login/LoginView.h"

#include <algorithm>

#include "core/GameExtension.h"
#include "core/INotificationCentre.h"
#include "host/app/Application.h"
#include "host/log/Log.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/Transform.h"
#include "host/tasks/WaitUntil.h"
#include "login/FilingNoticeSetting.h"
#include "registry/GameConfig.h"
#include "registry/LocalLocalizeTool.h"
#include "startup/GameMgr.h"

namespace resident {

void LoginView::RegisterType() {
    using V = LoginView;
    host::TypeRegistry::Register<V>(kTypeName)
        .Field("TipsView", &V::TipsView)
        .Field("InputView", &V::InputView)
        .Field("LoginUpdatePanel", &V::LoginUpdatePanel)
        .Field("DesVersion", &V::DesVersion)
        .Field("DesBuildVersion", &V::DesBuildVersion)
        .Field("ViewPanel", &V::ViewPanel)
        .Field("AgeTipsView", &V::AgeTipsView)
        .Field("BtnAgeTips", &V::BtnAgeTips)
        .Field("BtnCloseAgeTips", &V::BtnCloseAgeTips);
}

void LoginView::Awake() {
    Instance = this;
    GameRegistry::LoginViewInstance = host::Ref<ILoginView>(this, lifeState());
    // The listeners test this reference, so a click arriving after the view is destroyed does
    // nothing.
    host::Ref<LoginView> self(this);
    if (BtnAgeTips)
        BtnAgeTips->onClick.AddListener([self] {
            if (self) self->OpenAgeTips();
        });
    if (BtnCloseAgeTips)
        BtnCloseAgeTips->onClick.AddListener([self] {
            if (self) self->CloseAgeTips();
        });
}

void LoginView::OnDestroy() {
    // The flow's tasks hold their own shared pointers and can outlive this component, so they have
    // to be told to stop.
    if (LoginUpdatePanelMgr) LoginUpdatePanelMgr->OnDestroy();
    // Another view may have taken the slot since, and clearing it then would hide the live one.
    if (Instance.value().Is(this)) Instance = nullptr;
}

void LoginView::Initial() {
    // Forget starts the steps without waiting, so Initial can return while they still wait for
    // GameMgr.
    InitialSteps().Forget();
}

host::Task<void> LoginView::InitialSteps() {
    host::Ref<LoginView> self(this);
    // The flow's boxes go through MessageBoxTipsViewMgr, so it has to exist before Run is called
    // below.
    MessageBoxTipsViewMgr = std::make_shared<LoginMessageBoxTipsViewMgr>();
    MessageBoxTipsViewMgr->InitialForLogin(TipsView.get());
    GameExtension::SetActiveWhenNeeded(MessageBoxTipsViewMgr->BoxSceneObject.get(), false);

    LoginUpdatePanelMgr = std::make_shared<resident::LoginUpdatePanelMgr>();
    LoginUpdatePanelMgr->Initial(this, LoginUpdatePanel.get());
    LoginUpdatePanelMgr->Run();
    // Written straight to the panel, because the progress listener is not added until further
    // down.
    LoginUpdatePanelMgr->ShowProgress(LocalLocalizeTool::GetLocalTranslate("正在初始化"), 0);
    if (DesVersion) DesVersion->text = host::Application::version();

    // The wait is tied to this component's destruction, and self is tested after it because the
    // members must not be touched once the view is gone.
    host::WaitUntil controller([] { return static_cast<bool>(GameMgr::Instance.value()); }, destroyCancellationToken());
    co_await controller;
    if (!self) co_return;

    if (GameMgr::NC)
        GameMgr::NC->AddForView(&sceneObject(), LoadNotify,
                                std::function<void(Notify&)>([this](Notify& notify) { OnLoadNotify(notify); }));
    SetFilingNotice();
}

// For a stage with a range from 0.2 to 0.4, a progress of 0.5 gives 0.3, and anything above 1
// stays at 0.4.
std::optional<float> LoginView::BarPosition(std::string_view key, float progress) {
    const auto& stages = GameRegistry::LoadNotifyStages;
    auto stage = std::find_if(stages.begin(), stages.end(), [key](const auto& s) { return s.key == key; });
    if (stage == stages.end()) return std::nullopt;
    return stage->low + std::clamp(progress, 0.0f, 1.0f) * (stage->high - stage->low);
}

void LoginView::OnLoadNotify(Notify& notify) {
    if (!notify.data || !LoginUpdatePanelMgr) return;
    const auto key = notify.data->Get<std::string>(LoadNotify_Key);
    const auto msg = notify.data->Get<std::string>(LoadNotify_Msg);
    const auto progress = notify.data->Get<float>(LoadNotify_Progress);
    // An incomplete notification leaves the bar and its text as they were.
    if (!key || !msg || !progress) {
        host::Log::Warning("[LoginView] a progress notification without its key, text or progress");
        return;
    }
    const auto bar = BarPosition(*key, *progress);
    if (!bar) {
        host::Log::Warning("[LoginView] no progress range for " + *key);
        return;
    }
    LoginUpdatePanelMgr->ShowProgress(*msg, *bar);
}

void LoginView::SetFilingNotice() {
    const auto setting = GameConfig::GamePackageSetting();
    const std::string area = setting->Area.value_or("");
    // The notice is filled in for an empty area or "cn"; for another area the child stays as the
    // scene has it.
    if (!area.empty() && area != "cn") return;
    host::Transform* child = ViewPanel ? ViewPanel->transform().Find(FilingNoticeName) : nullptr;
    if (!child) return;
    host::SceneObject& notice = child->sceneObject();
    const auto& filing = FilingNoticeSetting::Current();
    if (auto* text = notice.GetComponent<host::Text>()) text->text = filing.TextFor(setting->ChannelId.value_or(""));
    auto* button = notice.GetComponent<host::Button>();
    if (!button) button = notice.AddComponent<host::Button>();
    // Cleared first, so calling this again does not leave two listeners on the button.
    button->onClick.RemoveAllListeners();
    // The listener gets its own copy of the address, as it runs after this function has returned.
    const std::string lookup = filing.LookupUrl;
    button->onClick.AddListener([lookup] { host::Application::OpenURL(lookup); });
}

void LoginView::ShowMessageBox(std::string title, std::string content, std::string confirmName, std::string cancelName,
                               std::function<void(bool)> callback) {
    // Before Initial there is no box: the call is logged and dropped, and the callback is not run.
    if (!MessageBoxTipsViewMgr) {
        host::Log::Warning("[LoginView] a message box before the view was initialised: " + title);
        return;
    }
    MessageBoxTipsViewMgr->Show(title, content, confirmName, cancelName, std::move(callback));
}

void LoginView::DownloadFinish() {
    host::Log::Info("[LoginView] DownloadFinish");
    // Without a live controller the hand-over is skipped.
    if (auto* controller = GameMgr::Instance.value().get()) controller->LoginUpdateFinish().Forget();
}

void LoginView::OpenAgeTips() {
    GameExtension::SetActiveWhenNeeded(AgeTipsView.get(), true);
}

void LoginView::CloseAgeTips() {
    GameExtension::SetActiveWhenNeeded(AgeTipsView.get(), false);
}

}  // namespace resident

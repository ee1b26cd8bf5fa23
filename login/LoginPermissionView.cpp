/*
 * Decides on waking whether the consent screen is needed at all. If consent is stored it goes
 * straight to the next scene; otherwise it makes sure a language is set, publishes itself in Shown
 * and wires its buttons. Agree stores the consent and moves on, Quit ends the application, and the
 * links open their pages.
 */
#include "login/LoginPermissionView.h"

#include "core/GameStorage.h"
#include "host/app/Application.h"
#include "host/localization/Localization.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneManager.h"
#include "startup/GameMgr.h"

namespace resident {

void LoginPermissionView::RegisterType() {
    using V = LoginPermissionView;
    host::TypeRegistry::Register<V>(kTypeName)
        .Field("BtnAgree", &V::BtnAgree)
        .Field("BtnQuit", &V::BtnQuit)
        .Field("BtnUserAgreement", &V::BtnUserAgreement)
        .Field("BtnPrivacyPolicy", &V::BtnPrivacyPolicy)
        .Field("UserAgreementUrl", &V::UserAgreementUrl)
        .Field("PrivacyPolicyUrl", &V::PrivacyPolicyUrl)
        .Field("DesTitle", &V::DesTitle)
        .Field("DesContent", &V::DesContent);
}

void LoginPermissionView::Awake() {
    // Only the presence of the key counts, whatever it holds.
    if (GameStorage::HasKey(kAgreedKey)) {
        // Returns before Shown is set and the buttons are wired, so a screen that is being skipped
        // is never reported as waiting.
        host::SceneManager::Current().LoadScene(kNextScene);
        return;
    }
    // This screen comes before the start-up controller, which chooses the
    // language for good; until then the player's stored choice or the area's.
    if (host::Localization::CurrentLanguage().empty()) {
        std::string language = GameMgr::GetStoreLanguageName();
        host::Localization::SetCurrentLanguage(language.empty() ? GameMgr::GetDefaultLanguage() : language);
    }
    Shown = this;
    Bind(BtnAgree, &LoginPermissionView::Agree);
    Bind(BtnQuit, &LoginPermissionView::Quit);
    BindLink(BtnUserAgreement, UserAgreementUrl);
    BindLink(BtnPrivacyPolicy, PrivacyPolicyUrl);
}

void LoginPermissionView::OnDestroy() {
    // Clears the slot only while it still names this screen, so a newer one that has taken it over
    // stays published.
    if (Shown.value().Is(this)) Shown = nullptr;
}

// The listener holds a reference and tests it at every press, so a press after the screen is gone
// does nothing.
void LoginPermissionView::Bind(const host::Ref<host::Button>& button, void (LoginPermissionView::*action)()) {
    if (!button) return;
    host::Ref<LoginPermissionView> self(this);
    button->onClick.AddListener([self, action] {
        if (self) (self.get()->*action)();
    });
}

void LoginPermissionView::BindLink(const host::Ref<host::Button>& button, const std::string& url) {
    if (!button) return;
    host::Ref<LoginPermissionView> self(this);
    // The address is copied when Awake runs; changing the field afterwards does not affect the
    // button.
    button->onClick.AddListener([self, url] {
        if (self) self->OpenUrl(url);
    });
}

void LoginPermissionView::Quit() {
    host::Application::Quit();
}

void LoginPermissionView::Agree() {
    if (Shown.value().Is(this)) Shown = nullptr;
    // Stored and saved before the scene changes, so the next start finds the key and skips this
    // screen. Awake never reads the 1 itself.
    GameStorage::SetInt(kAgreedKey, 1);
    GameStorage::Save();
    host::SceneManager::Current().LoadScene(kNextScene);
}

void LoginPermissionView::OpenUrl(const std::string& url) {
    host::Application::OpenURL(url);
}

}  // namespace resident

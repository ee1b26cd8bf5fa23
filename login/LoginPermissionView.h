#pragma once

#include <string>
#include <string_view>

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "host/ui/Button.h"
#include "host/ui/Text.h"

namespace resident {

class LoginPermissionView;

struct LoginPermissionState final : host::EngineService {
    explicit LoginPermissionState(host::Engine&) {}
    host::Ref<LoginPermissionView> Shown;
};

// The privacy consent screen of the first scene: once accepted it is never
// shown again, and the next scene (the login screen) loads at once.
class LoginPermissionView final : public host::Component {
public:
    static constexpr const char* kTypeName = "LoginPermissionView";
    static constexpr std::string_view kAgreedKey = "PermissionAgree";
    // The scene loaded once the player agreed.
    static constexpr int kNextScene = 1;
    static void RegisterType();

    // The scene's controls and the pages its links open.
    host::Ref<host::Button> BtnAgree;
    host::Ref<host::Button> BtnQuit;
    host::Ref<host::Button> BtnUserAgreement;
    host::Ref<host::Button> BtnPrivacyPolicy;
    std::string UserAgreementUrl;
    std::string PrivacyPolicyUrl;
    // Its title and text, for whoever reads the screen aloud (the player's terminal).
    host::Ref<host::Text> DesTitle;
    host::Ref<host::Text> DesContent;

    // The consent screen waiting for the player, or none (none once agreed).
    static inline host::ServiceSlot<LoginPermissionState, &LoginPermissionState::Shown> Shown;

    void Quit();
    void Agree();
    void OpenUrl(const std::string& url);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Bind(const host::Ref<host::Button>& button, void (LoginPermissionView::*action)());
    void BindLink(const host::Ref<host::Button>& button, const std::string& url);
};

}  // namespace resident

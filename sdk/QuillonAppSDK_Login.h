#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/ILoginSDK.h"

namespace resident {

// The publisher's account login. A login waits (checking once per frame)
// until the publisher SDK has initialised successfully; there is no time
// limit, so after a failed initialisation it stays pending.
class QuillonAppSDK_Login final : public host::Component, public ILoginSDK {
public:
    LoginHandler OnLogin;
    LogOutHandler OnLogOut;
    ExitGameHandler DefaultExitGame;
    // Not used.
    bool _initialed = false;

    std::string SDKName() const override { return "QuillonAppSDK"; }
    void Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) override;
    void Login(LoginHandler onLogin) override;
    void Logout() override;
    bool HasFloating() override { return false; }
    void ShowFloating() override {}
    void HideFloating() override {}
    void ExitGame() override;
    std::string GetChannelId() override;
    void SwitchAccount() override {}

    // Logins waiting for the initialisation.
    int pendingLogins() const { return pendingLogins_; }

protected:
    void Update() override;

private:
    static bool InitSucceeded();
    void RequestLogin();
    void OnLoginAnswer(const std::string& message);
    void Finish(const std::string& result);

    int pendingLogins_ = 0;
};

}  // namespace resident

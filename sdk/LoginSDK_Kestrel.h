#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/ILoginSDK.h"

namespace resident {

// The default login adapter. On this channel the game logic runs its own
// account login, so Login must never be reached.
class LoginSDK_Kestrel final : public host::Component, public ILoginSDK {
public:
    LogOutHandler OnLogOut;
    ExitGameHandler DefaultExitGame;

    // Registers this type as the login adapter (used when no hook registered one).
    static void RegisterDefault();

    std::string SDKName() const override { return "Kestrel"; }
    void Initial(LogOutHandler onLogOut, ExitGameHandler defaultExitGame) override;
    // Throws: "需要特殊处理，不跑这里".
    void Login(LoginHandler onLogin) override;
    void Logout() override;
    bool HasFloating() override { return false; }
    void ShowFloating() override {}
    void HideFloating() override {}
    void ExitGame() override;
    std::string GetChannelId() override { return ""; }
    void SwitchAccount() override {}

    void EnterGame(const std::string&) {}
    void CreatRole(const std::string&) {}
    void UploadRoleInfo(const std::string&) {}

protected:
    void Start() override;
};

}  // namespace resident

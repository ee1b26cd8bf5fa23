#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/ILoginSDK.h"

namespace resident {

// A guest login: the player is a GUID made up on the first login and kept in
// the player preferences.
class LoginSDK_Guest final : public host::Component, public ILoginSDK {
public:
    static constexpr const char* kGuestUidKey = "GuestLoginUID";

    ExitGameHandler OnExitGame;
    LogOutHandler OnLogout;

    std::string SDKName() const override { return "GuestLoginSDK"; }
    void Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) override;
    void Login(LoginHandler onLogin) override;
    void Logout() override {}
    bool HasFloating() override { return false; }
    void ShowFloating() override {}
    void HideFloating() override {}
    void ExitGame() override {}
    std::string GetChannelId() override { return ""; }
    void SwitchAccount() override {}

    void EnterGame(const std::string&) {}
    void CreatRole(const std::string&) {}
    void UploadRoleInfo(const std::string&) {}
};

}  // namespace resident

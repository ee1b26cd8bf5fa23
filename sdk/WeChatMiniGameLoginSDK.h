#pragma once

#include <string>

#include "host/scene/Component.h"
#include "sdk/ILoginSDK.h"

namespace resident {

// The mini-game runtime's login; its build supplies the behaviour, here every call does nothing.
class WeChatMiniGameLoginSDK final : public host::Component, public ILoginSDK {
public:
    // Not used.
    bool Initialed = false;

    std::string SDKName() const override { return "WeChatMiniGameSDK"; }
    void Initial(LogOutHandler, ExitGameHandler) override {}
    void Login(LoginHandler) override {}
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

protected:
    void Start() override;
};

}  // namespace resident

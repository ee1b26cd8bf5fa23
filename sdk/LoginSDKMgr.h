#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "sdk/ILoginSDK.h"
#include "sdk/SDKRef.h"

namespace resident {

// The login manager: forwards to the chosen login adapter (the first one, or
// the one named by SetSDKName), and fans logout and exit out to all of them.
class LoginSDKMgr final : public host::Component, public ILoginSDK {
public:
    std::vector<SDKRef<ILoginSDK>> _Sdks;
    std::optional<std::string> CurrentSDKName;

    // None when there is no adapter, or none has CurrentSDKName.
    ILoginSDK* LoginSDK() const;
    int SDKCount() const { return static_cast<int>(_Sdks.size()); }
    void AddSDK(ILoginSDK* loginSDK);
    void SetSDKName(std::string sdkName) { CurrentSDKName = std::move(sdkName); }

    std::string SDKName() const override;
    void Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) override;
    void Login(LoginHandler onLogin) override;
    void Logout() override;
    bool HasFloating() override;
    void ShowFloating() override;
    void HideFloating() override;
    void ExitGame() override;
    std::string GetChannelId() override;
    void SwitchAccount() override;
};

}  // namespace resident

#pragma once

#include <functional>
#include <string>

#include "sdk/LoginCallBackData.h"

namespace resident {

class ILoginSDK {
public:
    using LogOutHandler = std::function<void()>;
    // The game's own exit routine, called with a continuation.
    using ExitGameHandler = std::function<void(std::function<void()>)>;
    using LoginHandler = std::function<void(const LoginCallBackData&)>;

    virtual ~ILoginSDK() = default;
    virtual std::string SDKName() const = 0;
    virtual void Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) = 0;
    virtual void Login(LoginHandler onLogin) = 0;
    virtual void Logout() = 0;
    // Whether the channel shows a floating account button.
    virtual bool HasFloating() = 0;
    virtual void ShowFloating() = 0;
    virtual void HideFloating() = 0;
    virtual void ExitGame() = 0;
    virtual std::string GetChannelId() = 0;
    virtual void SwitchAccount() = 0;
};

}  // namespace resident

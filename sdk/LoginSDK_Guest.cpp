/*
 * Logs a guest in locally: the id is read from the preferences or made up, and the callback gets
 * its success before Login returns.
 */
#include "sdk/LoginSDK_Guest.h"

#include "host/prefs/Preferences.h"
#include "host/text/Guid.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

namespace {
const bool declared = (SDKAdapterTypes::Declare<LoginSDK_Guest>("LoginSDK_Guest"), true);
}

void LoginSDK_Guest::Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) {
    OnLogout = std::move(onLogOut);
    OnExitGame = std::move(exitGame);
}

void LoginSDK_Guest::Login(LoginHandler onLogin) {
    std::string uid = host::Preferences::GetString(kGuestUidKey);
    // The new id is saved before the callback check, so it is kept even when no callback was
    // given.
    if (uid.empty()) {
        uid = host::Guid::NewGuid().ToString();
        host::Preferences::SetString(kGuestUidKey, uid);
        host::Preferences::Save();
    }
    if (!onLogin) return;
    LoginCallBackData data;
    data.SDKName = SDKName();
    data.State = LoginState::Success;
    data.UID = data.Account = data.Token = uid;
    onLogin(data);
}

}  // namespace resident

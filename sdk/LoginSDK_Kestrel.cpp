/*
 * Keeps the two handlers given to Initial and calls them from Logout and ExitGame, which do
 * nothing until Initial has supplied them.
 */
#include "sdk/LoginSDK_Kestrel.h"

#include "host/Errors.h"
#include "host/scene/SceneObject.h"
#include "sdk/SDKAdapterTypes.h"

namespace resident {

void LoginSDK_Kestrel::RegisterDefault() {
    SDKAdapterTypes::Register<LoginSDK_Kestrel>(GameSDKType::Login, "LoginSDK_Kestrel");
}

void LoginSDK_Kestrel::Start() {
    sceneObject().setName("LoginSDK_Kestrel");
}

void LoginSDK_Kestrel::Initial(LogOutHandler onLogOut, ExitGameHandler defaultExitGame) {
    OnLogOut = std::move(onLogOut);
    DefaultExitGame = std::move(defaultExitGame);
}

// LoginSDKMgr::Login does not catch this, so with this adapter selected the exception reaches its
// caller.
void LoginSDK_Kestrel::Login(LoginHandler) {
    throw host::InvalidOperationError("需要特殊处理，不跑这里");
}

void LoginSDK_Kestrel::Logout() {
    if (OnLogOut) OnLogOut();
}

void LoginSDK_Kestrel::ExitGame() {
    if (DefaultExitGame) DefaultExitGame(nullptr);
}

}  // namespace resident

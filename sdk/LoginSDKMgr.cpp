/*
 * Keeps a list of login adapters and presents them as one login SDK. Calls meant for one adapter,
 * such as login or the channel id, resolve it through LoginSDK() each time, so a new
 * CurrentSDKName takes effect on the next call. Initial, Logout and ExitGame walk the whole list
 * instead. AddSDK does not initialize an adapter, so it must be added before Initial to receive
 * the handlers.
 */
#include "sdk/LoginSDKMgr.h"

#include <exception>

#include "host/log/Log.h"
#include "host/text/Format.h"

namespace resident {

// A set name needs an exact match and does not fall back to the first adapter. With Kestrel and
// GuestLoginSDK in the list, the name GuestLoginSDK yields the second and an unknown name yields
// null, which callers turn into a no-op, false or empty text.
ILoginSDK* LoginSDKMgr::LoginSDK() const {
    if (_Sdks.empty()) return nullptr;
    if (!CurrentSDKName || CurrentSDKName->empty()) return _Sdks.front().get();
    for (const auto& sdk : _Sdks)
        if (sdk && sdk->SDKName() == *CurrentSDKName) return sdk.get();
    return nullptr;
}

void LoginSDKMgr::AddSDK(ILoginSDK* loginSDK) {
    // An adapter type that does not implement the contract arrives as none; it has nothing to forward to.
    if (loginSDK) _Sdks.emplace_back(loginSDK);
}

std::string LoginSDKMgr::SDKName() const {
    ILoginSDK* sdk = LoginSDK();
    return sdk ? sdk->SDKName() : std::string();
}

void LoginSDKMgr::Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) {
    for (const auto& sdk : _Sdks)
        if (sdk) sdk->Initial(onLogOut, exitGame);
}

void LoginSDKMgr::Login(LoginHandler onLogin) {
    if (ILoginSDK* sdk = LoginSDK()) sdk->Login(std::move(onLogin));
}

void LoginSDKMgr::Logout() {
    for (const auto& sdk : _Sdks) {
        if (!sdk) continue;
        std::string name = sdk->SDKName();
        host::Log::Warning("[LoginSDKMgr][" + name + "] Logout");
        // Caught per adapter, so one that throws a std::exception does not keep the rest from
        // logging out.
        try {
            sdk->Logout();
        } catch (const std::exception& e) {
            host::Log::Error(host::Format("[LoginSDKMgr][{0}] Logout : {1}", name, e.what()));
        }
    }
}

bool LoginSDKMgr::HasFloating() {
    ILoginSDK* sdk = LoginSDK();
    return sdk && sdk->HasFloating();
}

void LoginSDKMgr::ShowFloating() {
    if (ILoginSDK* sdk = LoginSDK()) sdk->ShowFloating();
}

void LoginSDKMgr::HideFloating() {
    if (ILoginSDK* sdk = LoginSDK()) sdk->HideFloating();
}

void LoginSDKMgr::ExitGame() {
    for (const auto& sdk : _Sdks) {
        if (!sdk) continue;
        std::string name = sdk->SDKName();
        host::Log::Error("[LoginSDKMgr][" + name + "] ExitGame");
        try {
            sdk->ExitGame();
        } catch (const std::exception& e) {
            host::Log::Error(host::Format("[LoginSDKMgr][{0}] ExitGame : {1}", name, e.what()));
        }
    }
}

std::string LoginSDKMgr::GetChannelId() {
    ILoginSDK* sdk = LoginSDK();
    return sdk ? sdk->GetChannelId() : std::string();
}

void LoginSDKMgr::SwitchAccount() {
    if (ILoginSDK* sdk = LoginSDK()) sdk->SwitchAccount();
}

}  // namespace resident

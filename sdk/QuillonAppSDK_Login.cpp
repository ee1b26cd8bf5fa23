/*
 * Logs a player in, out and out of the game through the publisher bridge and reports results to
 * stored handlers. Login sends its request at once when the initialisation flag exists; otherwise
 * it raises a counter that Update drains on a later frame. An answer passes through OnLoginAnswer,
 * which reduces it to "success|id" or "fail|text", and Finish, which splits that again and calls
 * OnLogin. Initial has to run first to store the log-out handler and start the shared SDK.
 */
#include "sdk/QuillonAppSDK_Login.h"

#include "host/app/Application.h"
#include "host/json/JsonParse.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/text/Strings.h"
#include "registry/GameRegistry.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/PublisherAnswer.h"
#include "sdk/QuillonAppSDK.h"

namespace resident {

namespace {

constexpr const char* kHidden = "***";

// The open id is the player's login token: the log shows the answer without it.
std::string WithoutOpenId(const std::string& message) {
    auto answer = host::json::TryParse(message);
    if (!answer) return message;
    // The value is replaced only where the key already exists, so masking does not add an id to an
    // answer that had none.
    if (auto data = answer->find("data"); data != answer->end() && data->is_object() && data->contains("ptOpenId"))
        (*data)["ptOpenId"] = kHidden;
    return answer->dump();
}

PTSDKApp::ParapetSDKApp& Bridge() {
    return *PTSDKApp::ParapetSDKApp::getInstance();
}

}  // namespace

void QuillonAppSDK_Login::Initial(LogOutHandler onLogOut, ExitGameHandler exitGame) {
    sceneObject().setName("QuillonAppSDK_Login");
    OnLogOut = std::move(onLogOut);
    DefaultExitGame = std::move(exitGame);
    QuillonAppSDK::Initial();
}

bool QuillonAppSDK_Login::InitSucceeded() {
    // Only the presence of the key counts; its stored value is not looked at.
    return GameRegistry::SaveDate->contains("loginSDKInitSucceed");
}

void QuillonAppSDK_Login::Login(LoginHandler onLogin) {
    // A missing handler is logged but does not stop the login; Finish checks for it again before
    // calling.
    if (!onLogin) host::Log::Error("[QuillonAppSDK] Login : callBack is null");
    OnLogin = std::move(onLogin);
    if (InitSucceeded()) {
        RequestLogin();
        return;
    }
    ++pendingLogins_;
}

void QuillonAppSDK_Login::Update() {
    if (pendingLogins_ == 0 || !InitSucceeded()) return;
    // The counter is zeroed before the first request goes out, so a login queued while the loop
    // runs is kept for the next frame. With two waiting, two requests are sent.
    for (int waiting = std::exchange(pendingLogins_, 0); waiting > 0; --waiting) RequestLogin();
}

void QuillonAppSDK_Login::RequestLogin() {
    host::Ref<QuillonAppSDK_Login> self(this);
    Bridge().login([self](const std::string& message) {
        if (self) self->OnLoginAnswer(message);
    });
}

void QuillonAppSDK_Login::OnLoginAnswer(const std::string& message) {
    auto answer = PublisherAnswer::Parse(message);
    std::string openId = answer.DataText("ptOpenId").value_or("");
    // A success without an open id leaves the game nobody to log in as.
    if (answer.Code() != 0 || openId.empty()) {
        // A refusal may still carry an open id; the result text only goes to the log.
        std::string shown = WithoutOpenId(message);
        host::Log::Warning("[QuillonAppSDK] : 登录失败 (" + shown + ")");
        Finish("fail|" + shown);
        return;
    }
    host::Log::Info("[QuillonAppSDK] : 登录成功 (" + WithoutOpenId(message) + ")");
    // Code 0 with the open id "u7" becomes "success|u7", from which Finish puts "u7" into UID,
    // Account and Token alike.
    Finish("success|" + openId);
}

void QuillonAppSDK_Login::Finish(const std::string& result) {
    auto pieces = host::Split(result, '|');
    if (pieces.front() != "fail") {
        host::Log::Info("[QuillonAppSDK] 登录成功 ： " + pieces.front() + "|" + kHidden);
        if (!OnLogin) {
            host::Log::Error("[QuillonAppSDK] OnLogin == null");
            return;
        }
        LoginCallBackData data;
        data.SDKName = SDKName();
        data.State = LoginState::Success;
        data.UID = data.Account = data.Token = pieces.size() > 1 ? pieces[1] : std::string();
        OnLogin(data);
        return;
    }
    host::Log::Warning("[QuillonAppSDK] 登录失败 ： " + result);
    if (!OnLogin) return;
    LoginCallBackData data;
    data.SDKName = SDKName();
    data.State = LoginState::Fail;
    OnLogin(data);
}

void QuillonAppSDK_Login::Logout() {
    host::Ref<QuillonAppSDK_Login> self(this);
    Bridge().logout(QuillonAppSDK::RoleInfo->ToJson(), [self](const std::string& message) {
        if (!self) return;
        if (PublisherAnswer::Parse(message).Code() != 0)
            host::Log::Warning("[QuillonAppSDK] 登出失败 ： " + message);
        else
            host::Log::Info("[QuillonAppSDK] 登出成功 ： " + message);
        // The handler runs whatever code came back, so a refused logout still logs the player out
        // on the game's side.
        if (self->OnLogOut) self->OnLogOut();
    });
}

void QuillonAppSDK_Login::ExitGame() {
    Bridge().exit(QuillonAppSDK::RoleInfo->ToJson(), [](const std::string& message) {
        // Any code other than 0 leaves the game running. Nothing of this component is captured, so
        // the answer does not depend on its lifetime.
        if (PublisherAnswer::Parse(message).Code() == 0) host::Application::Quit();
    });
}

std::string QuillonAppSDK_Login::GetChannelId() {
    return QuillonAppSDK::ChannelId;
}

}  // namespace resident

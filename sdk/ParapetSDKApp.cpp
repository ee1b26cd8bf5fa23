/*
 * Pairs each publisher request with a stored callback and routes the native answers back to it. A
 * request stores its callback before it calls ParapetImp, so an answer that arrives during the
 * call already finds it. Each kind of request has one slot, not a queue. The two float events have
 * subscriber lists instead, as no request precedes them. The test window methods answer through
 * the login and pay slots with JSON built here, without involving the native side.
 */
#include "sdk/ParapetSDKApp.h"

#include <nlohmann/json.hpp>

#include "host/app/Screen.h"
#include "host/log/Log.h"
#include "host/prefs/Preferences.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "host/text/Format.h"
#include "sdk/ParapetImp.h"

namespace resident::PTSDKApp {

namespace {

// Builds the same kind of one-text answer for the test windows. Code 1, message cancel and empty
// data give {"code":1,"data":"","message":"cancel"}; the keys come out sorted because
// nlohmann::json orders them by name.
std::string AnswerText(int code, const char* message, nlohmann::json data) {
    return nlohmann::json{{"code", code}, {"message", message}, {"data", std::move(data)}}.dump();
}

// An empty callback leaves the earlier one in the slot. After login(f), a login with no callback
// is still answered through f.
template <class Callback>
void Store(Callback& slot, Callback callback) {
    if (callback) slot = std::move(callback);
}

}  // namespace

ParapetSDKApp::ParapetSDKApp() {
    int width = host::Screen::width();
    int height = host::Screen::height();
    // Half the screen wide, a third high and centred, in whole-number division before the cast. A
    // 1920 by 1080 screen gives x 960 - 480 = 480, y 540 - 180 = 360, width 960 and height 360. It
    // is worked out once, so a later change of screen size does not move it.
    windowRect = {static_cast<float>(width / 2 - width / 4), static_cast<float>(height / 2 - height / 6),
                  static_cast<float>(width / 2), static_cast<float>(height / 3)};
    // Done in the constructor so that the answer names exist before a request can be made on this
    // object.
    RegisterAnswerMethods();
}

void ParapetSDKApp::Answer(const Callback& callback, const std::string& text) {
    if (callback) callback(text);
}

void ParapetSDKApp::RegisterAnswerMethods() {
    // Each answer method calls the callback the latest request of its kind stored; it stays for later answers.
    const std::pair<const char*, Callback ParapetSDKApp::*> answers[] = {
        {"initCb", &ParapetSDKApp::initCallback},
        {"loginCb", &ParapetSDKApp::loginCallback},
        {"logoutCb", &ParapetSDKApp::logoutCallback},
        {"payCb", &ParapetSDKApp::payCallback},
        {"serverListCb", &ParapetSDKApp::serverListCallback},
        {"checkSingleOrderCb", &ParapetSDKApp::checkSingleOrderCallback},
        {"showAdCb", &ParapetSDKApp::showAdCallback},
        {"exitCb", &ParapetSDKApp::exitCallback},
        {"checkSensitiveWordCb", &ParapetSDKApp::checkSensitiveWordCallback},
        {"sdkGameUpdateCb", &ParapetSDKApp::sdkGameUpdateCallback},
        {"bindingPhoneCb", &ParapetSDKApp::bindingPhoneCallback},
    };
    // The lambda captures which slot to read, not the callback in it, so a callback stored after
    // this registration is still found.
    for (const auto& answer : answers)
        RegisterNativeMethod(answer.first, [this, slot = answer.second](const std::string& text) {
            // A copy: the callback may replace itself by a new request.
            Callback callback = this->*slot;
            Answer(callback, text);
        });
    // Any number of subscribers may listen; with none, the text is dropped.
    RegisterNativeMethod("floatLogoutCb", [this](const std::string& text) {
        if (onFloatLogoutEvent.HasSubscribers()) onFloatLogoutEvent.Raise(text);
    });
    RegisterNativeMethod("floatAccountChangeCb", [this](const std::string& text) {
        if (onFloatAccountChangeEvent.HasSubscribers()) onFloatAccountChangeEvent.Raise(text);
    });
}

// Covers a component that was placed in a scene and not made by getInstance; without this search a
// second listener would be created. The first match in scene and root order wins.
ParapetSDKApp* ParapetSDKApp::FindExisting() {
    for (host::Scene* scene : host::SceneManager::Current().loadedScenes())
        for (host::SceneObject* root : scene->GetRootObjects())
            if (auto* found = root->GetComponentInChildren<ParapetSDKApp>()) return found;
    return nullptr;
}

ParapetSDKApp* ParapetSDKApp::getInstance() {
    if (instance) return instance.get();
    std::lock_guard lock(locker);
    // Checked again because another thread may have filled the slot while this one waited for the
    // lock.
    if (instance) return instance.get();
    if (ParapetSDKApp* existing = FindExisting()) {
        instance = existing;
        return existing;
    }
    host::SceneObject* holder = host::SceneObject::Find(kListenerObjectName);
    // Only a holder created here is marked to survive scene loads; an object already bearing the
    // name is used as it is.
    if (!holder) {
        holder = host::SceneObject::Create(kListenerObjectName);
        host::SceneObject::DontDestroyOnLoad(holder);
    }
    instance = holder->AddComponent<ParapetSDKApp>();
    return instance.get();
}

void ParapetSDKApp::init(Callback callback) {
    Store(initCallback, std::move(callback));
    // Passes the object this component really sits on, which need not be the one named by
    // kListenerObjectName when FindExisting supplied it.
    ParapetImp::Instance().init(&sceneObject());
}

void ParapetSDKApp::login(Callback callback) {
    Store(loginCallback, std::move(callback));
    ParapetImp::Instance().login();
}

void ParapetSDKApp::logout(const std::string& gameUserInfoJson, Callback callback) {
    Store(logoutCallback, std::move(callback));
    ParapetImp::Instance().logout(gameUserInfoJson);
}

void ParapetSDKApp::pay(const std::string& payType, std::int32_t payMoney, const std::string& productName,
                        const std::string& productId, const std::string& extra, const std::string& gameUserInfoJson,
                        Callback callback) {
    // Answers are not matched to single payments: if a second pay starts before the first is
    // answered, its callback receives both answers.
    Store(payCallback, std::move(callback));
    ParapetImp::Instance().pay(payType, payMoney, productName, productId, extra, gameUserInfoJson);
}

void ParapetSDKApp::getGameServerList(Callback callback) {
    Store(serverListCallback, std::move(callback));
    ParapetImp::Instance().getGameServerList();
}

void ParapetSDKApp::checkSingleOrder(Callback callback) {
    Store(checkSingleOrderCallback, std::move(callback));
    ParapetImp::Instance().checkSingleOrder();
}

// Stores nothing, because no answer method is registered for this request.
void ParapetSDKApp::gameRoleLogin(const std::string& gameUserInfoJson) {
    ParapetImp::Instance().gameRoleLogin(gameUserInfoJson);
}

void ParapetSDKApp::submitExtendData(const std::string& type, const std::string& gameUserInfoJson) {
    ParapetImp::Instance().submitExtendData(type, gameUserInfoJson);
}

void ParapetSDKApp::showAd(const std::string& type, const std::string& gamepositionsId, Callback callback) {
    Store(showAdCallback, std::move(callback));
    ParapetImp::Instance().showAd(type, gamepositionsId);
}

void ParapetSDKApp::exit(const std::string& gameUserInfoJson, Callback callback) {
    Store(exitCallback, std::move(callback));
    ParapetImp::Instance().exit(gameUserInfoJson);
}

void ParapetSDKApp::jumpLeisureSubject() {
    ParapetImp::Instance().jumpLeisureSubject();
}

// Returns its value directly, so it needs neither a slot nor a callback.
std::string ParapetSDKApp::getChannelId() {
    return ParapetImp::Instance().getChannelId();
}

std::string ParapetSDKApp::getGameId() {
    return ParapetImp::Instance().getGameId();
}

void ParapetSDKApp::showToast(const std::string& message) {
    ParapetImp::Instance().showToast(message);
}

void ParapetSDKApp::checkSensitiveWord(const std::string& word, Callback callback) {
    Store(checkSensitiveWordCallback, std::move(callback));
    ParapetImp::Instance().checkSensitiveWord(word);
}

void ParapetSDKApp::sdkGameUpdate(Callback callback) {
    Store(sdkGameUpdateCallback, std::move(callback));
    ParapetImp::Instance().sdkGameUpdate();
}

void ParapetSDKApp::openCustomerService(std::int64_t roleId, std::int64_t serverId, std::int64_t payMoneyAll,
                                        std::int64_t payMoneyOne, const std::string& data) {
    ParapetImp::Instance().openCustomerService(roleId, serverId, payMoneyAll, payMoneyOne, data);
}

void ParapetSDKApp::bindingPhone(Callback callback) {
    Store(bindingPhoneCallback, std::move(callback));
    ParapetImp::Instance().bindingPhone();
}

void ParapetSDKApp::LoginWindowLogin() {
    // With no account the window stays open and the callback is not called, so the player can try
    // again.
    if (inputText.empty()) {
        host::Log::Info("账号不能为空");
        return;
    }
    // The text is the player's account; the line notes that one was entered without repeating it.
    host::Log::Info(host::Format("输入的文本是: {0}", std::string(inputText.size(), '*')));
    // Closed before the answer goes out, so a callback that opens a window again is not
    // overridden.
    showLoginPopup = false;
    host::Preferences::SetString(kOpenIdPreference, inputText);
    host::Preferences::Save();
    // For the input abc the callback gets
    // {"code":0,"data":{"ptOpenId":"abc"},"message":"success"}.
    Answer(loginCallback, AnswerText(0, "success", {{"ptOpenId", inputText}}));
}

// Neither the stored account nor inputText is touched.
void ParapetSDKApp::LoginWindowCancel() {
    showLoginPopup = false;
    Answer(loginCallback, AnswerText(1, "cancel", ""));
}

// Here data is an empty text, not an object as in the login answer, so the receiver has to tell
// the cases apart by code.
void ParapetSDKApp::PayWindowSuccess() {
    showPayPopup = false;
    Answer(payCallback, AnswerText(0, "success", ""));
}

// Code 1 has the same sense as in the login window: the request did not succeed.
void ParapetSDKApp::PayWindowFail() {
    showPayPopup = false;
    Answer(payCallback, AnswerText(1, "cancel", ""));
}

}  // namespace resident::PTSDKApp

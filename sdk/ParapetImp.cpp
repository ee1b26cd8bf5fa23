/*
 * Sits between ParapetSDKApp and ParapetSupportAndroid and adds the log trail. Most requests
 * return nothing here: their outcome goes to the component on the listener object that init
 * announces, so init has to come before requests that expect an answer. Only getChannelId and
 * getGameId hand a value straight back. JSON and other texts pass through unparsed and unchanged.
 */
#include "sdk/ParapetImp.h"

#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/text/Format.h"
#include "sdk/ParapetSupportAndroid.h"

namespace resident::PTSDKApp {

namespace {
// Looked up for each request, so the call goes to the service of the engine that is current at
// that moment.
ParapetSupportAndroid& Android() {
    return ParapetSupportAndroid::Instance();
}
}  // namespace

// The instance belongs to the current engine, not to the process, so a reference should not be
// kept across a change of engine.
ParapetImp& ParapetImp::Instance() {
    return host::Engine::Current().Service<ParapetImp>();
}

void ParapetImp::init(host::SceneObject* listener) {
    // Refused here because the log line below reads the name. ParapetSupportAndroid sends only
    // that name on, so the object must keep it for as long as answers are expected.
    if (!listener) {
        host::Log::Error("set ParapetSDKListener error, listener is null");
        return;
    }
    host::Log::Info("ParapetImp - init(): listener=" + listener->name());
    Android().setListener(listener);
}

void ParapetImp::login() {
    host::Log::Info("ParapetImp - login");
    Android().login();
}

void ParapetImp::logout(const std::string& gameUserInfoJson) {
    host::Log::Info(host::Format("ParapetImp - logout(): gameUserInfoJson={0}", gameUserInfoJson));
    Android().logout(gameUserInfoJson);
}

// The argument order here must stay the same in all three layers: several neighbouring parameters
// are strings, so the compiler would not notice a swap.
void ParapetImp::pay(const std::string& payType, std::int32_t payMoney, const std::string& productName,
                     const std::string& productId, const std::string& extra, const std::string& gameUserInfoJson) {
    host::Log::Info(host::Format(
        "ParapetImp - Pay(): payType={0},payMoney={1},productName={2},productId={3},extra={4},gameUserInfoJson={5}",
        payType, payMoney, productName, productId, extra, gameUserInfoJson));
    Android().pay(payType, payMoney, productName, productId, extra, gameUserInfoJson);
}

void ParapetImp::getGameServerList() {
    host::Log::Info("ParapetImp - GetGameServerList()");
    Android().getGameServerList();
}

void ParapetImp::checkSingleOrder() {
    host::Log::Info("ParapetImp - CheckSingleOrder()");
    Android().checkSingleOrder();
}

// Has no answer method in ParapetSDKApp, so the caller learns nothing about the outcome; the same
// holds for submitExtendData.
void ParapetImp::gameRoleLogin(const std::string& gameUserInfoJson) {
    host::Log::Info(host::Format("ParapetImp - GameRoleLogin(): gameUserInfoJson={0}", gameUserInfoJson));
    Android().gameRoleLogin(gameUserInfoJson);
}

void ParapetImp::submitExtendData(const std::string& type, const std::string& gameUserInfoJson) {
    host::Log::Info(
        host::Format("ParapetImp - SubmitExtendData():type={0},gameUserInfoJson={1}", type, gameUserInfoJson));
    Android().submitExtendData(type, gameUserInfoJson);
}

void ParapetImp::showAd(const std::string& type, const std::string& gamepositionsId) {
    host::Log::Info(host::Format("ParapetImp - ShowAd(): type={0},gamepositionsId={1}", type, gamepositionsId));
    Android().showAd(type, gamepositionsId);
}

void ParapetImp::exit(const std::string& gameUserInfoJson) {
    host::Log::Info("ParapetImp - exit");
    Android().exit(gameUserInfoJson);
}

void ParapetImp::jumpLeisureSubject() {
    host::Log::Info("ParapetImp - jumpLeisureSubject(): ");
    Android().jumpLeisureSubject();
}

// Bypasses the callbacks: the text comes back as the return value of the activity call.
std::string ParapetImp::getChannelId() {
    host::Log::Info("ParapetImp - getChannelId()");
    return Android().getChannelId();
}

std::string ParapetImp::getGameId() {
    host::Log::Info("ParapetImp - getGameId()");
    return Android().getGameId();
}

void ParapetImp::showToast(const std::string& message) {
    host::Log::Info(host::Format("ParapetImp - showToast():{0}", message));
    Android().showToast(message);
}

void ParapetImp::checkSensitiveWord(const std::string& word) {
    host::Log::Info(host::Format("ParapetImp - checkSensitiveWord(): word={0}", word));
    Android().checkSensitiveWord(word);
}

void ParapetImp::sdkGameUpdate() {
    host::Log::Info("ParapetImp - sdkGameUpdate()");
    Android().sdkGameUpdate();
}

// The log line leaves out the arguments, unlike that of pay.
void ParapetImp::openCustomerService(std::int64_t roleId, std::int64_t serverId, std::int64_t payMoneyAll,
                                     std::int64_t payMoneyOne, const std::string& data) {
    host::Log::Info("ParapetImp - openCustomerService()");
    Android().openCustomerService(roleId, serverId, payMoneyAll, payMoneyOne, data);
}

void ParapetImp::bindingPhone() {
    host::Log::Info("ParapetImp - bindingPhone()");
    Android().bindingPhone();
}

}  // namespace resident::PTSDKApp

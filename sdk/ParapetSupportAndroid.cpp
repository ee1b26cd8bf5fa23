/*
 * Turns each publisher request into a call on the current Android activity. A request gives
 * CallActivity its own name first, then the name of the activity's method, then the arguments in
 * the order that method takes them. The two names often differ, as with login and SDK_Login. The
 * second has to match the Java side exactly, so renaming a C++ method must leave it alone.
 */
#include "sdk/ParapetSupportAndroid.h"

#include "host/android/AndroidJava.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace resident::PTSDKApp {

ParapetSupportAndroid& ParapetSupportAndroid::Instance() {
    return host::Engine::Current().Service<ParapetSupportAndroid>();
}

// The activity is fetched once, when the engine's service is built; later requests do not ask for
// it again.
ParapetSupportAndroid::ParapetSupportAndroid(host::Engine&) : ao(host::android::AndroidJava::CurrentActivity()) {}

// The request name only serves the log, for example "login error, current activity is null". The
// false result tells the caller that there is nothing to call.
bool ParapetSupportAndroid::HasActivity(const char* request) const {
    if (ao) return true;
    host::Log::Error(std::string(request) + " error, current activity is null");
    return false;
}

void ParapetSupportAndroid::setListener(host::SceneObject* listener) {
    if (!listener) {
        host::Log::Error("set ParapetSDKListener error, listener is null");
        return;
    }
    // Only the name crosses to Java, not the object; the native side uses it to address its
    // answers.
    CallActivity("setListener", "setListenerObjectName", listener->name());
}

void ParapetSupportAndroid::login() {
    // The login takes no input from the caller; this fixed text is its one argument.
    CallActivity("login", "SDK_Login", "DEFAULT");
}

void ParapetSupportAndroid::logout(const std::string& gameUserInfoJson) {
    CallActivity("logout", "SDK_Logout", gameUserInfoJson);
}

void ParapetSupportAndroid::pay(const std::string& payType, std::int32_t payMoney, const std::string& productName,
                                const std::string& productId, const std::string& extra,
                                const std::string& gameUserInfoJson) {
    // payMoney goes over as a 32-bit value, while openCustomerService sends its amounts as 64-bit
    // ones. Changing a width or the order changes the call that Java sees.
    CallActivity("pay", "SDK_Pay", payType, payMoney, productName, productId, extra, gameUserInfoJson);
}

void ParapetSupportAndroid::getGameServerList() {
    CallActivity("getGameServerList", "getGameServerList");
}

void ParapetSupportAndroid::checkSingleOrder() {
    CallActivity("checkSingleOrder", "checkSingleOrder");
}

void ParapetSupportAndroid::gameRoleLogin(const std::string& gameUserInfoJson) {
    CallActivity("gameRoleLogin", "SDK_GameRoleLogin", gameUserInfoJson);
}

void ParapetSupportAndroid::submitExtendData(const std::string& type, const std::string& gameUserInfoJson) {
    CallActivity("submitExtendData", "SDK_SubmitExtendData", type, gameUserInfoJson);
}

void ParapetSupportAndroid::showAd(const std::string& type, const std::string& gamepositionsId) {
    CallActivity("showAd", "showAd", type, gamepositionsId);
}

void ParapetSupportAndroid::exit(const std::string& gameUserInfoJson) {
    CallActivity("exit", "SDK_Exit", gameUserInfoJson);
}

void ParapetSupportAndroid::jumpLeisureSubject() {
    CallActivity("jumpLeisureSubject", "jumpLeisureSubject");
}

std::string ParapetSupportAndroid::getChannelId() {
    // The result type has to be spelled out, because it cannot be deduced from the arguments.
    return CallActivity<std::string>("getChannelId", "getChannelIdStr");
}

std::string ParapetSupportAndroid::getGameId() {
    return CallActivity<std::string>("getGameId", "getGameId");
}

void ParapetSupportAndroid::showToast(const std::string& message) {
    CallActivity("showToast", "showToast", message);
}

void ParapetSupportAndroid::checkSensitiveWord(const std::string& word) {
    CallActivity("checkSensitiveWord", "checkSensitiveWord", word);
}

void ParapetSupportAndroid::sdkGameUpdate() {
    CallActivity("sdkGameUpdate", "sdkGameUpdate");
}

void ParapetSupportAndroid::openCustomerService(std::int64_t roleId, std::int64_t serverId, std::int64_t payMoneyAll,
                                                std::int64_t payMoneyOne, const std::string& data) {
    CallActivity("openCustomerService", "openCustomerService", roleId, serverId, payMoneyAll, payMoneyOne, data);
}

void ParapetSupportAndroid::bindingPhone() {
    // Carries no arguments; the outcome comes back separately through bindingPhoneCb.
    CallActivity("bindingPhone", "bindingPhone");
}

}  // namespace resident::PTSDKApp

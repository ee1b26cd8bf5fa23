#include "host/android/SimulatedPublisherActivity.h"

#include <algorithm>

#include "host/android/JavaException.h"
#include "host/android/NativeMessageDispatcher.h"
#include "host/android/SimulatedAndroid.h"

namespace resident::host::android {

SimulatedPublisherActivity::SimulatedPublisherActivity(std::weak_ptr<SimulatedAndroid> android, std::string className)
    : SimulatedJavaObject(std::move(android), std::move(className)) {
    DefineListenerMethods();
    DefineFrameworkMethods();
}

bool SimulatedPublisherActivity::Answer(std::string_view answerMethod, std::string text) {
    if (listener_.empty()) return false;
    NativeMessageDispatcher::Current().Send(listener_, std::string(answerMethod), std::move(text));
    return true;
}

void SimulatedPublisherActivity::AnswerFromSettings(std::string_view answerMethod) {
    const auto& answers = android().settings().answers;
    if (auto it = answers.find(answerMethod); it != answers.end()) Answer(answerMethod, it->second);
}

void SimulatedPublisherActivity::DefineRequest(std::string name, std::vector<JavaType> parameters,
                                               std::string answerMethod) {
    Define(std::move(name), std::move(parameters), [this, answerMethod = std::move(answerMethod)](const JavaArgs&) {
        if (!answerMethod.empty()) AnswerFromSettings(answerMethod);
        return JavaValue::Void();
    });
}

void SimulatedPublisherActivity::DefineListenerMethods() {
    using T = JavaType;
    Define("setListenerObjectName", {T::String}, [this](const JavaArgs& args) {
        listener_ = args[0].AsString();
        AnswerFromSettings("initCb");
        return JavaValue::Void();
    });
    DefineRequest("SDK_Login", {T::String}, "loginCb");
    DefineRequest("SDK_Logout", {T::String}, "logoutCb");
    DefineRequest("SDK_Pay", {T::String, T::Int, T::String, T::String, T::String, T::String}, "payCb");
    DefineRequest("getGameServerList", {}, "serverListCb");
    DefineRequest("checkSingleOrder", {}, "checkSingleOrderCb");
    DefineRequest("SDK_GameRoleLogin", {T::String}, "");
    DefineRequest("SDK_SubmitExtendData", {T::String, T::String}, "");
    DefineRequest("showAd", {T::String, T::String}, "showAdCb");
    DefineRequest("SDK_Exit", {T::String}, "exitCb");
    DefineRequest("jumpLeisureSubject", {}, "");
    Define("getChannelIdStr", {}, [this](const JavaArgs&) { return JavaValue(android().settings().channelId); });
    Define("getGameId", {}, [this](const JavaArgs&) { return JavaValue(android().settings().gameId); });
    DefineRequest("showToast", {T::String}, "");
    DefineRequest("checkSensitiveWord", {T::String}, "checkSensitiveWordCb");
    DefineRequest("sdkGameUpdate", {}, "sdkGameUpdateCb");
    DefineRequest("openCustomerService", {T::Long, T::Long, T::Long, T::Long, T::String}, "");
    DefineRequest("bindingPhone", {}, "bindingPhoneCb");
}

void SimulatedPublisherActivity::DefineFrameworkMethods() {
    using T = JavaType;
    // The simulated UI thread is the caller's: the task runs before the call returns.
    Define("runOnUiThread", {T::Runnable}, [](const JavaArgs& args) {
        if (auto task = args[0].AsRunnable(); task && *task) (*task)();
        return JavaValue::Void();
    });
    Define("getPackageManager", {}, [this](const JavaArgs&) {
        auto manager =
            std::make_shared<SimulatedJavaObject>(android().weak_from_this(), "android.content.pm.PackageManager");
        manager->Define("getPackageInfo", {T::String, T::Int}, [this](const JavaArgs& args) {
            const auto& installed = android().settings().installedPackages;
            std::string name = args[0].AsString();
            if (std::find(installed.begin(), installed.end(), name) == installed.end())
                throw JavaException("android.content.pm.PackageManager$NameNotFoundException", name);
            auto info =
                std::make_shared<SimulatedJavaObject>(android().weak_from_this(), "android.content.pm.PackageInfo");
            return JavaValue(std::shared_ptr<JavaInstanceBinding>(info));
        });
        return JavaValue(std::shared_ptr<JavaInstanceBinding>(manager));
    });
}

}  // namespace resident::host::android

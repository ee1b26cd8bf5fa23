/*
 * Wraps the publisher's Android activity as a C++ interface for login, payment, adverts, role
 * reports and similar requests. The class is an engine service reached through Instance(), and its
 * requests share the one Java object it holds. The private call template ties an activity check to
 * the Java call, so a missing activity ends in a default result, not a call on nothing.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/android/JavaObject.h"
#include "host/scene/Engine.h"

namespace resident {

namespace host {
class SceneObject;
}

namespace PTSDKApp {

// Calls the publisher's request methods on the engine's current activity,
// taken once when the engine's single instance is created.
class ParapetSupportAndroid final : public host::EngineService {
public:
    explicit ParapetSupportAndroid(host::Engine&);
    static ParapetSupportAndroid& Instance();

    host::android::JavaObject ao;

    void setListener(host::SceneObject* listener);
    void login();
    void logout(const std::string& gameUserInfoJson);
    void pay(const std::string& payType, std::int32_t payMoney, const std::string& productName,
             const std::string& productId, const std::string& extra, const std::string& gameUserInfoJson);
    void getGameServerList();
    void checkSingleOrder();
    void gameRoleLogin(const std::string& gameUserInfoJson);
    void submitExtendData(const std::string& type, const std::string& gameUserInfoJson);
    void showAd(const std::string& type, const std::string& gamepositionsId);
    void exit(const std::string& gameUserInfoJson);
    void jumpLeisureSubject();
    std::string getChannelId();
    std::string getGameId();
    void showToast(const std::string& message);
    void checkSensitiveWord(const std::string& word);
    void sdkGameUpdate();
    void openCustomerService(std::int64_t roleId, std::int64_t serverId, std::int64_t payMoneyAll,
                             std::int64_t payMoneyOne, const std::string& data);
    void bindingPhone();

private:
    // False (with an error line) when there is no activity to call.
    bool HasActivity(const char* request) const;
    // The request text goes to the activity check, while the method text names the Java method to
    // run. R must be void or default constructible, because R() is the answer when the check
    // fails: a std::string call then yields "", which a caller cannot tell from an empty Java
    // answer.
    template <class R = void, class... Args>
    R CallActivity(const char* request, const char* method, Args&&... args) {
        if (!HasActivity(request)) return R();
        return ao.Call<R>(method, std::forward<Args>(args)...);
    }
};

}  // namespace PTSDKApp

}  // namespace resident

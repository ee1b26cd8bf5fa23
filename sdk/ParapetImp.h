/*
 * Declares the requests that ParapetSDKApp makes and that lead on to the Android activity. The
 * class holds no state of its own, and the answers do not come back to it but to the callbacks
 * stored in ParapetSDKApp.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/scene/Engine.h"

namespace resident {

namespace host {
// A forward declaration is enough, since this header only uses a pointer to it.
class SceneObject;
}

namespace PTSDKApp {

// Writes a log line for every publisher request and hands it on to the
// Android side. One per engine.
class ParapetImp final : public host::EngineService {
public:
    // The engine is not used; the parameter matches the constructors of the other engine services.
    explicit ParapetImp(host::Engine&) {}
    static ParapetImp& Instance();

    // Call it first, since it tells the native side which object receives the answers.
    void init(host::SceneObject* listener);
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
};

}  // namespace PTSDKApp

}  // namespace resident

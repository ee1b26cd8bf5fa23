#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/android/NativeMessageReceiver.h"
#include "host/math/Rect.h"
#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "sdk/ParapetEvent.h"

namespace resident::PTSDKApp {

class ParapetSDKApp;

struct ParapetSDKAppState final : host::EngineService {
    explicit ParapetSDKAppState(host::Engine&) {}
    host::Ref<ParapetSDKApp> instance;
};

// The publisher SDK's listener: requests go down through ParapetImp to the
// activity; the native side answers by calling this component's answer
// methods by name with one JSON text, which go to the callback the latest
// request of that kind stored.
class ParapetSDKApp final : public host::Component, public host::android::NativeMessageReceiver {
public:
    using Callback = std::function<void(const std::string&)>;
    static constexpr const char* kListenerObjectName = "___PTDontDestroyObj___";
    static constexpr const char* kOpenIdPreference = "PTOpenId";

    Callback initCallback;
    Callback loginCallback;
    Callback logoutCallback;
    Callback payCallback;
    Callback serverListCallback;
    Callback checkSingleOrderCallback;
    Callback showAdCallback;
    Callback exitCallback;
    Callback checkSensitiveWordCallback;
    Callback sdkGameUpdateCallback;
    Callback bindingPhoneCallback;
    ParapetEvent onFloatLogoutEvent;
    ParapetEvent onFloatAccountChangeEvent;

    // The test windows a tool or the game logic may open in place of the native
    // screens, and what a GUI pass draws for them (sizes in points).
    enum class TestWindow { None, Login, Pay };
    struct TestWindowLayout {
        static constexpr const char* LoginLabel = "Please enter your account (cannot be empty):";
        static constexpr int LoginLabelFontSize = 35;
        static constexpr int InputFontSize = 40;
        static constexpr int InputHeight = 80;
        static constexpr const char* LoginButton = "Login";
        static constexpr const char* CancelButton = "Cancel";
        static constexpr const char* PaySuccessButton = "Pay Success";
        static constexpr const char* PayFailButton = "Pay Fail";
        static constexpr int ButtonFontSize = 50;
        static constexpr int ButtonHeight = 80;
        static constexpr int Spacing = 20;
    };
    bool showLoginPopup = false;
    bool showPayPopup = false;
    host::Rect windowRect;
    std::string inputText;

    ParapetSDKApp();

    static ParapetSDKApp* getInstance();

    void init(Callback callback);
    void login(Callback callback);
    void logout(const std::string& gameUserInfoJson, Callback callback);
    void pay(const std::string& payType, std::int32_t payMoney, const std::string& productName,
             const std::string& productId, const std::string& extra, const std::string& gameUserInfoJson,
             Callback callback);
    void getGameServerList(Callback callback);
    void checkSingleOrder(Callback callback);
    void gameRoleLogin(const std::string& gameUserInfoJson);
    void submitExtendData(const std::string& type, const std::string& gameUserInfoJson);
    void showAd(const std::string& type, const std::string& gamepositionsId, Callback callback);
    void exit(const std::string& gameUserInfoJson, Callback callback);
    void jumpLeisureSubject();
    std::string getChannelId();
    std::string getGameId();
    void showToast(const std::string& message);
    void checkSensitiveWord(const std::string& word, Callback callback);
    void sdkGameUpdate(Callback callback);
    void openCustomerService(std::int64_t roleId, std::int64_t serverId, std::int64_t payMoneyAll,
                             std::int64_t payMoneyOne, const std::string& data);
    void bindingPhone(Callback callback);

    // The window a GUI pass draws at windowRect: the login window wins when both flags are set.
    TestWindow ActiveTestWindow() const {
        if (showLoginPopup) return TestWindow::Login;
        return showPayPopup ? TestWindow::Pay : TestWindow::None;
    }
    // The test windows' buttons.
    void LoginWindowLogin();
    void LoginWindowCancel();
    void PayWindowSuccess();
    void PayWindowFail();

private:
    void RegisterAnswerMethods();
    static void Answer(const Callback& callback, const std::string& text);
    static ParapetSDKApp* FindExisting();

    // The engine's listener; the monitor stays process-wide, as the bridge's lock.
    static inline host::ServiceSlot<ParapetSDKAppState, &ParapetSDKAppState::instance> instance;
    static inline std::mutex locker;
};

}  // namespace resident::PTSDKApp

#pragma once

#include <optional>
#include <string>

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "sdk/Quillon_GameRoleInfo.h"

namespace resident {

class QuillonAppSDK_Login;
class QuillonAppSDK_Pay;
class QuillonAppSDK_AD;
class QuillonAppSDK_Statistic;

// The shared part of the publisher adapter family: initialises the
// publisher SDK once for all four faces and keeps the state they share.
class QuillonAppSDK final : public host::Component {
public:
    static constexpr const char* SDKName = "QuillonAppSDK";

    static inline std::optional<std::string> _distinctId;
    static inline Quillon_GameRoleInfo RoleInfo;
    static inline host::Ref<QuillonAppSDK> Instance;
    static inline std::string ChannelId;

    // Registration hook of the Android build.
    static void Main();
    // Initialises the publisher SDK, once.
    static void Initial();
    // The process state as a new process has it.
    static void ResetState();

    static QuillonAppSDK_Login* LoginSDK();
    static QuillonAppSDK_Pay* PaymentSDK();
    static QuillonAppSDK_Statistic* StatisticSDK();
    static QuillonAppSDK_AD* ADSDK();

    void OnInitCb(const std::string& message);
    void OnFloatLogoutCb(const std::string& message);
    void OnFloatAccountChangeCb(const std::string& message);
};

}  // namespace resident

#pragma once

#include <optional>
#include <string>

#include "host/object/Object.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/ServiceSlot.h"
#include "sdk/Quillon_GameRoleInfo.h"

namespace resident {

class QuillonAppSDK;
class QuillonAppSDK_Login;
class QuillonAppSDK_Pay;
class QuillonAppSDK_AD;
class QuillonAppSDK_Statistic;

// What the adapter family shares, kept by the running engine.
struct QuillonAppSDKState final : host::EngineService {
    explicit QuillonAppSDKState(host::Engine&) {}
    std::optional<std::string> _distinctId;
    Quillon_GameRoleInfo RoleInfo;
    host::Ref<QuillonAppSDK> Instance;
    std::string ChannelId;
};

// The shared part of the publisher adapter family: initialises the
// publisher SDK once for all four faces and keeps the state they share.
class QuillonAppSDK final : public host::Component {
    template <auto Member>
    using Slot = host::ServiceSlot<QuillonAppSDKState, Member>;

public:
    static constexpr const char* SDKName = "QuillonAppSDK";

    static inline Slot<&QuillonAppSDKState::_distinctId> _distinctId;
    static inline Slot<&QuillonAppSDKState::RoleInfo> RoleInfo;
    static inline Slot<&QuillonAppSDKState::Instance> Instance;
    static inline Slot<&QuillonAppSDKState::ChannelId> ChannelId;

    // Registration hook of the Android build.
    static void Main();
    // Initialises the publisher SDK, once per engine.
    static void Initial();

    static QuillonAppSDK_Login* LoginSDK();
    static QuillonAppSDK_Pay* PaymentSDK();
    static QuillonAppSDK_Statistic* StatisticSDK();
    static QuillonAppSDK_AD* ADSDK();

    void OnInitCb(const std::string& message);
    void OnFloatLogoutCb(const std::string& message);
    void OnFloatAccountChangeCb(const std::string& message);
};

}  // namespace resident

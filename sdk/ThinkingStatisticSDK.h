#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Notify.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/scene/ServiceSlot.h"
#include "sdk/IStatisticSDK.h"

namespace resident {

namespace host::analytics {
class AnalyticsSdk;
}

// The identifiers the adapter keeps for the running engine.
struct ThinkingStatisticSDKState final : host::EngineService {
    explicit ThinkingStatisticSDKState(host::Engine&) {}
    std::string _customDeviceId;
    std::string _openIdInUse;
};

// The adapter to the analytics SDK: initialises it with the project's id and
// receiver, keeps a per-install device identifier as a user property, follows
// the distinct id the publisher hands over, and tracks events.
class ThinkingStatisticSDK final : public host::Component, public IStatisticSDK {
public:
    static constexpr const char* kDeviceIdKey = "kestrel-custom-device-id";
    static constexpr const char* kDistinctIdSaveKey = "ThinkingData_DistinctId";

    host::Ref<host::SceneObject> SDKObj;
    // Not used by the resident layer, which talks to the SDK's default instance.
    host::analytics::AnalyticsSdk* _thinkingAPI = nullptr;
    bool _hasSetDeviceId = false;
    // The analytics project and receiver, from the SDK settings unless SetOtherInfo changed them.
    std::string _id;
    std::string _url;
    // Cache of the per-install identifier.
    static inline host::ServiceSlot<ThinkingStatisticSDKState, &ThinkingStatisticSDKState::_customDeviceId>
        _customDeviceId;

    ThinkingStatisticSDK();

    std::optional<std::string> StatisticSDKName() const override { return "ThinkingSDK"; }
    void SetOtherInfo(const SDKInfo& info) override;
    void Initial() override;
    // Throws std::out_of_range when `info` has no "account".
    void Login(const SDKInfo& info, bool success) override;
    void Logout() override;
    void Pay(const SDKInfo* param) override;
    void BuyItem(const std::string& item, double count, double cost);
    void EventTrack(const std::string& eventKey, const SDKEventProperties& info) override;
    void OtherEvent(const std::string& key) override;
    std::string GetDistinctId() override;
    void SetDistinctId(const std::string& distinctId);

    void CheckSensitiveWord(const std::string&, WordHandler) override {}
    void EnterGame(const SDKInfo&) override {}
    void ExitGame(const SDKInfo&) override {}
    void CreateRole(const SDKInfo&) override {}
    void UploadRoleInfo(const SDKInfo&) override {}
    void StartLevel(const SDKInfo&) override {}
    void FinishLevel(const SDKInfo&) override {}
    void FailLevel(const SDKInfo&) override {}

    // The identifier of this install, made up and stored on first use.
    static std::string GetCustomDeviceId();

private:
    void OnSetDistinctId(Notify& notify);
    // The id as the log may show it: an open id handed over as the distinct id
    // is the player's login token.
    static std::string Loggable(const std::string& id);

    // The open id last handed over, kept only to recognise it in log lines.
    static inline host::ServiceSlot<ThinkingStatisticSDKState, &ThinkingStatisticSDKState::_openIdInUse> _openIdInUse;
};

}  // namespace resident

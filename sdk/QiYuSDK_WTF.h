#pragma once

#include <optional>
#include <string>

#include "core/Notify.h"
#include "host/android/JavaClass.h"
#include "host/scene/Component.h"
#include "sdk/IStatisticSDK.h"

namespace resident {

// The customer-service SDK. It is a statistics adapter so that it starts in
// the statistics start order (after the publisher's initialisation on that
// channel); its requests arrive as "QiYuSDK" notifications.
class QiYuSDK_WTF final : public host::Component, public IStatisticSDK {
public:
    static constexpr const char* kWrapperClass = "xyz.kestrel.sdk.QiYuSDK";

    // The Android class of the customer-service wrapper.
    std::optional<host::android::JavaClass> _sdkClass;

    std::optional<std::string> StatisticSDKName() const override { return "QiYuSDK"; }
    void Initial() override;
    void CheckSensitiveWord(const std::string& word, WordHandler callback) override;
    std::string GetDistinctId() override { return ""; }
    void SetOtherInfo(const SDKInfo&) override {}
    void Login(const SDKInfo&, bool) override {}
    void Logout() override {}
    void EnterGame(const SDKInfo&) override {}
    void ExitGame(const SDKInfo&) override {}
    void CreateRole(const SDKInfo&) override {}
    void UploadRoleInfo(const SDKInfo&) override {}
    void StartLevel(const SDKInfo&) override {}
    void FinishLevel(const SDKInfo&) override {}
    void FailLevel(const SDKInfo&) override {}
    void Pay(const SDKInfo*) override {}
    void EventTrack(const std::string&, const SDKEventProperties&) override {}
    void OtherEvent(const std::string&) override {}

    void OnNotify(const std::string& eventType, Notify& notify);
};

}  // namespace resident

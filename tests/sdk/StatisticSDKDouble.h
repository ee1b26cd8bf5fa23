/*
 * Supplies a scene component with do-nothing statistics methods, so that a test can attach it to
 * an object, register it with the statistics manager and override what it wants to watch.
 */
#pragma once

#include <optional>
#include <string>

#include "host/scene/Component.h"
#include "sdk/IStatisticSDK.h"

namespace resident::sdk_test {

// A statistics adapter that ignores every call; test doubles override only
// the calls they observe.
class StatisticSDKDouble : public host::Component, public IStatisticSDK {
public:
    std::optional<std::string> StatisticSDKName() const override { return "Double"; }
    // The handler is never invoked, so code that waits for the checked word gets no answer from
    // this double.
    void CheckSensitiveWord(const std::string&, WordHandler) override {}
    void SetOtherInfo(const SDKInfo&) override {}
    void Initial() override {}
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
    // The manager passes over empty answers when it looks for an identity, so an unchanged double
    // does not influence the result.
    std::string GetDistinctId() override { return ""; }
};

}  // namespace resident::sdk_test

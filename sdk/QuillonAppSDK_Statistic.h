#pragma once

#include <optional>
#include <string>

#include "host/scene/Component.h"
#include "sdk/IStatisticSDK.h"

namespace resident {

// The publisher's statistics face: role reports and the banned-word check.
class QuillonAppSDK_Statistic final : public host::Component, public IStatisticSDK {
public:
    std::optional<std::string> StatisticSDKName() const override { return "QuillonAppSDK"; }
    void Initial() override;
    void CheckSensitiveWord(const std::string& word, WordHandler callback) override;
    void EnterGame(const SDKInfo& info) override;
    void CreateRole(const SDKInfo& info) override;
    void UploadRoleInfo(const SDKInfo& info) override;
    std::string GetDistinctId() override { return ""; }

    void SetOtherInfo(const SDKInfo&) override {}
    void Login(const SDKInfo&, bool) override {}
    void Logout() override {}
    void ExitGame(const SDKInfo&) override {}
    void StartLevel(const SDKInfo&) override {}
    void FinishLevel(const SDKInfo&) override {}
    void FailLevel(const SDKInfo&) override {}
    void Pay(const SDKInfo*) override {}
    void EventTrack(const std::string&, const SDKEventProperties&) override {}
    void OtherEvent(const std::string&) override {}

    // What the check's answer means for `word`: the word when it is clean,
    // the empty text in every other case (each logged).
    static std::string DecideSensitiveWord(const std::string& word, const std::string& answer);
};

}  // namespace resident

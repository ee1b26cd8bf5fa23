#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Notify.h"
#include "host/scene/Component.h"
#include "host/text/IgnoreCase.h"
#include "sdk/IStatisticSDK.h"
#include "sdk/SDKRef.h"

namespace resident {

// The statistics manager: fans every statistics call out to all statistics
// adapters in registration order, and starts them in the order the channel
// needs. On the publisher's Android channel the analytics adapter and the
// others wait for the publisher's initialisation ("QuillonInitCallback").
class StatisticSDKMgr final : public host::Component, public IStatisticSDK {
public:
    static constexpr const char* kThinkingName = "ThinkingSDK";
    static constexpr const char* kPublisherName = "QuillonAppSDK";

    // Order ids already reported as payments in this run (ignoring case); the
    // manager lives as long as the process.
    host::IgnoreCaseSet _reportedPayOrderIds;
    std::vector<SDKRef<IStatisticSDK>> StatisticSDK;

    void AddSDK(IStatisticSDK* sdk) {
        if (sdk) StatisticSDK.emplace_back(sdk);
    }

    std::optional<std::string> StatisticSDKName() const override { return std::nullopt; }
    void CheckSensitiveWord(const std::string& word, WordHandler callback) override;
    void SetOtherInfo(const SDKInfo& info) override;
    void Initial() override;
    void Login(const SDKInfo& info, bool success) override;
    void Logout() override;
    void EnterGame(const SDKInfo& info) override;
    void ExitGame(const SDKInfo& info) override;
    void CreateRole(const SDKInfo& info) override;
    void UploadRoleInfo(const SDKInfo& info) override;
    void StartLevel(const SDKInfo& info) override;
    void FinishLevel(const SDKInfo& info) override;
    void FailLevel(const SDKInfo& info) override;
    void Pay(const SDKInfo* param) override;
    void EventTrack(const std::string& eventKey, const SDKEventProperties& info) override;
    void OtherEvent(const std::string& key) override;
    std::string GetDistinctId() override;

private:
    template <class Call>
    void ForEach(Call call) {
        // By index: an adapter may add another while the fan-out runs.
        for (std::size_t i = 0; i < StatisticSDK.size(); ++i)
            if (IStatisticSDK* sdk = StatisticSDK[i].get()) call(*sdk);
    }
    IStatisticSDK* FirstNamed(const std::string& name) const;
    static std::string NameOf(const IStatisticSDK& sdk);
    static void GuardedStart(IStatisticSDK& sdk);
    static bool IsPublisherChannel(const std::string& channelId);
    void DeferredStart(Notify& notify);
};

}  // namespace resident

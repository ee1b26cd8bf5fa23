#pragma once

#include <optional>
#include <string>

#include "host/scene/Component.h"
#include "sdk/IAdSDK.h"

namespace resident {

// The publisher's rewarded adverts. CheckAd hands out a ticket at most every
// five seconds of game time; the reward of a shown advert carries the ticket
// of the check before it.
class QuillonAppSDK_AD final : public host::Component, public IAdSDK {
public:
    static constexpr float kCheckInterval = 5.0f;

    std::string _lastAdGuid;
    AdHandler OnAdCallBack;
    // Game time of the last accepted check; none before the first.
    std::optional<float> _lastTime;

    std::string SDKName() const override { return "QuillonAppSDK"; }
    void Initial(const SDKInfo& info, AdHandler onAdCallBack) override;
    void StartAd(const std::string& type) override;
    void CheckAd(const std::string& type, CheckHandler finish) override;

private:
    void OnShowAdAnswer(const std::string& message);
};

}  // namespace resident

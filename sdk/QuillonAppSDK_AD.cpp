/*
 * Shows rewarded adverts and reports the reward with a one-time ticket. CheckAd issues the ticket,
 * StartAd asks the bridge for the advert, and a successful answer spends the ticket in the game's
 * callback.
 */
#include "sdk/QuillonAppSDK_AD.h"

#include "host/log/Log.h"
#include "host/text/Guid.h"
#include "host/time/Time.h"
#include "sdk/ParapetSDKApp.h"
#include "sdk/PublisherAnswer.h"
#include "sdk/QuillonAppSDK.h"

namespace resident {

void QuillonAppSDK_AD::Initial(const SDKInfo&, AdHandler onAdCallBack) {
    OnAdCallBack = std::move(onAdCallBack);
    QuillonAppSDK::Initial();
}

void QuillonAppSDK_AD::CheckAd(const std::string&, CheckHandler finish) {
    float now = host::Time::time();
    // After a check accepted at 10.0, one at 14.9 gets "" and one at 15.0 gets a new ticket.
    // Refused checks do not restart the wait.
    if (_lastTime && now - *_lastTime < kCheckInterval) {
        if (finish) finish("");
        return;
    }
    _lastTime = now;
    _lastAdGuid = host::Guid::NewGuid().ToString();
    if (finish) finish(_lastAdGuid);
}

void QuillonAppSDK_AD::StartAd(const std::string& type) {
    host::Ref<QuillonAppSDK_AD> self(this);
    PTSDKApp::ParapetSDKApp::getInstance()->showAd("rewardAD", type, [self](const std::string& message) {
        if (self) self->OnShowAdAnswer(message);
    });
}

void QuillonAppSDK_AD::OnShowAdAnswer(const std::string& message) {
    host::Log::Info("[QuillonAppSDK] showAdCb : " + message);
    if (PublisherAnswer::Parse(message).Code() != 0) return;
    // Emptied before the callback runs, so a new ticket drawn inside it is kept.
    std::string ticket = std::exchange(_lastAdGuid, std::string());
    if (OnAdCallBack) OnAdCallBack({"QuillonAppSDK", true, ticket});
}

}  // namespace resident

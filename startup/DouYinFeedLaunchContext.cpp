#include "startup/DouYinFeedLaunchContext.h"

#include "core/INotificationCentre.h"
#include "host/object/Object.h"
#include "host/text/Strings.h"
#include "sdk/StatisticSDKMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {
NotifyValue TextOrNone(const std::optional<std::string>& text) {
    return text ? NotifyValue(*text) : NotifyValue();
}
}  // namespace

bool DouYinFeedLaunchContext::IsFeedUser(std::string_view channel) {
    return isResolved_ && launchScene_ && host::EndsWith(*launchScene_, FeedLaunchSceneSuffix) &&
           feedGameChannel_ == channel;
}

bool DouYinFeedLaunchContext::IsAcquisitionUser() { return IsFeedUser(AcquisitionChannel) && feedGameScene_ == "0"; }

void DouYinFeedLaunchContext::EnsureMessageBridge() {
    const host::Ref<INotificationCentre>& current = GameMgr::NC;
    if (_notificationCentre.alive() && _notificationCentre == current) return;
    _notificationCentre = current;
    if (!_notificationCentre) return;
    // Registrations on an earlier centre stay; that centre is gone with its scene object.
    auto owner = host::Owner::Plain(&MessageObserver);
    _notificationCentre->Add(owner, RequestStateMessage, std::function<void()>([] { PublishState(); }));
    _notificationCentre->Add(owner, ReportDirectPlayFirstReturnMessage,
                             std::function<void()>([] { TryReportFirstReturn(); }));
}

void DouYinFeedLaunchContext::PublishState() {
    EnsureMessageBridge();
    if (!_notificationCentre) return;
    _notificationCentre->Post(StateChangedMessage, NotifyTable::Make({
                                                       {"isResolved", isResolved_},
                                                       {"isFeedStatusListenerReady", isFeedStatusListenerReady_},
                                                       {"hasFeedEntered", hasFeedEntered_},
                                                       {"launchScene", TextOrNone(launchScene_)},
                                                       {"feedGameScene", TextOrNone(feedGameScene_)},
                                                       {"feedGameExtra", TextOrNone(feedGameExtra_)},
                                                       {"feedGameContentId", TextOrNone(feedGameContentId_)},
                                                       {"feedGameChannel", TextOrNone(feedGameChannel_)},
                                                   }));
}

void DouYinFeedLaunchContext::Reset() {
    EnsureMessageBridge();
    isResolved_ = isFeedStatusListenerReady_ = hasFeedEntered_ = false;
    launchScene_.reset();
    feedGameScene_.reset();
    feedGameExtra_.reset();
    feedGameContentId_.reset();
    feedGameChannel_.reset();
    _hasReportedDirectPlayStart = _hasReportedFeedEnter = _hasReportedDirectPlayFirstReturn = false;
    PublishState();
}

void DouYinFeedLaunchContext::Resolve(std::optional<std::string> launchScene, std::optional<std::string> feedGameScene,
                                      std::optional<std::string> feedGameExtra,
                                      std::optional<std::string> feedGameContentId,
                                      std::optional<std::string> feedGameChannel) {
    launchScene_ = std::move(launchScene);
    feedGameScene_ = std::move(feedGameScene);
    feedGameExtra_ = std::move(feedGameExtra);
    feedGameContentId_ = std::move(feedGameContentId);
    feedGameChannel_ = std::move(feedGameChannel);
    isResolved_ = true;
    PublishState();
    TryReportDirectPlay();
}

void DouYinFeedLaunchContext::InjectDebugParameters() {
    launchScene_ = "3041";
    feedGameScene_ = "0";
    feedGameExtra_.reset();
    feedGameContentId_ = "CONTENT14093641474";
    feedGameChannel_ = "2";
    isResolved_ = isFeedStatusListenerReady_ = hasFeedEntered_ = true;
    PublishState();
    TryReportDirectPlay();
}

bool DouYinFeedLaunchContext::MarkFeedEntered() {
    if (hasFeedEntered_) return false;
    hasFeedEntered_ = true;
    PublishState();
    TryReportDirectPlay();
    return true;
}

void DouYinFeedLaunchContext::MarkFeedStatusListenerReady() {
    isFeedStatusListenerReady_ = true;
    PublishState();
}

void DouYinFeedLaunchContext::ReportPhase(std::string_view phase) {
    GameMgr::StatisticSDKMgr->EventTrack(std::string(GameMgr::GameStarEvent),
                                         {{std::string(GameMgr::GameStarDurationKey), GameMgr::GameStarDuration()},
                                          {std::string(GameMgr::GameStarPhaseKey), std::string(phase)}});
}

void DouYinFeedLaunchContext::TryReportDirectPlay() {
    if (!IsDirectPlayUser() || !GameMgr::StatisticSDKMgr) return;
    if (!_hasReportedDirectPlayStart) {
        _hasReportedDirectPlayStart = true;
        ReportPhase(GameMgr::GameStarPhase::dy_direct_play_start);
    }
    if (hasFeedEntered_ && !_hasReportedFeedEnter) {
        _hasReportedFeedEnter = true;
        ReportPhase(GameMgr::GameStarPhase::dy_direct_play_feed_enter);
    }
}

bool DouYinFeedLaunchContext::TryReportFirstReturn() {
    if (!IsAcquisitionUser() || _hasReportedDirectPlayFirstReturn || !GameMgr::StatisticSDKMgr) return false;
    _hasReportedDirectPlayFirstReturn = true;
    ReportPhase(GameMgr::GameStarPhase::dy_direct_play_first_return);
    return true;
}

}  // namespace resident

/*
 * Holds what is known about a launch from the feed, tells listeners about changes and reports the
 * direct-play phases to statistics. Resolve, MarkFeedEntered and the other changing methods update
 * the engine's State, then publish all of it as one message. The same State remembers which phases
 * have been reported, so each goes out at most once until Reset. Other code can ask for the state
 * or for the first-return report by message, through the bridge that publishing sets up.
 */
#include "startup/DouYinFeedLaunchContext.h"

#include "core/INotificationCentre.h"
#include "host/object/Object.h"
#include "host/text/Strings.h"
#include "sdk/StatisticSDKMgr.h"
#include "startup/GameMgr.h"

namespace resident {

namespace {
// An absent text becomes a default NotifyValue, not "", so it is not mistaken for a text that was
// given but empty.
NotifyValue TextOrNone(const std::optional<std::string>& text) {
    return text ? NotifyValue(*text) : NotifyValue();
}
}  // namespace

// The state belongs to the current engine, so every accessor goes through here rather than through
// a static of its own.
DouYinFeedLaunchContext::State& DouYinFeedLaunchContext::Current() {
    return host::Engine::Current().Service<State>();
}

bool DouYinFeedLaunchContext::IsResolved() {
    return Current().isResolved;
}
bool DouYinFeedLaunchContext::IsFeedStatusListenerReady() {
    return Current().isFeedStatusListenerReady;
}
bool DouYinFeedLaunchContext::HasFeedEntered() {
    return Current().hasFeedEntered;
}
const std::optional<std::string>& DouYinFeedLaunchContext::LaunchScene() {
    return Current().launchScene;
}
const std::optional<std::string>& DouYinFeedLaunchContext::FeedGameScene() {
    return Current().feedGameScene;
}
const std::optional<std::string>& DouYinFeedLaunchContext::FeedGameExtra() {
    return Current().feedGameExtra;
}
const std::optional<std::string>& DouYinFeedLaunchContext::FeedGameContentId() {
    return Current().feedGameContentId;
}
const std::optional<std::string>& DouYinFeedLaunchContext::FeedGameChannel() {
    return Current().feedGameChannel;
}

// True only after the launch is resolved, with a launch scene of the expected ending and a
// matching channel. An absent channel equals no text, not even an empty one.
bool DouYinFeedLaunchContext::IsFeedUser(std::string_view channel) {
    const State& s = Current();
    return s.isResolved && s.launchScene && host::EndsWith(*s.launchScene, FeedLaunchSceneSuffix) &&
           s.feedGameChannel == channel;
}

bool DouYinFeedLaunchContext::IsAcquisitionUser() {
    // Narrows the channel test to feed scene "0"; an absent scene does not match.
    return IsFeedUser(AcquisitionChannel) && Current().feedGameScene == "0";
}

void DouYinFeedLaunchContext::EnsureMessageBridge() {
    State& s = Current();
    const host::Ref<INotificationCentre>& current = GameMgr::NC;
    // Nothing to do while the stored centre is alive and is still the one GameMgr holds. This
    // keeps repeated calls from registering the handlers twice. With no centre yet, null is stored
    // and a later call tries again.
    if (s._notificationCentre.alive() && s._notificationCentre == current) return;
    s._notificationCentre = current;
    if (!s._notificationCentre) return;
    // Registrations on an earlier centre stay; that centre is gone with its scene object.
    auto owner = host::Owner::Plain(&s.MessageObserver);
    // The handlers capture nothing and look the state up when they run, so they see the values of
    // that moment.
    s._notificationCentre->Add(owner, RequestStateMessage, std::function<void()>([] { PublishState(); }));
    s._notificationCentre->Add(owner, ReportDirectPlayFirstReturnMessage,
                               std::function<void()>([] { TryReportFirstReturn(); }));
}

void DouYinFeedLaunchContext::PublishState() {
    // Publishing is also what attaches the bridge to a new centre. Without a centre the message is
    // dropped, but the state stays and can be requested later.
    EnsureMessageBridge();
    const State& s = Current();
    if (!s._notificationCentre) return;
    s._notificationCentre->Post(StateChangedMessage, NotifyTable::Make({
                                                         {"isResolved", s.isResolved},
                                                         {"isFeedStatusListenerReady", s.isFeedStatusListenerReady},
                                                         {"hasFeedEntered", s.hasFeedEntered},
                                                         {"launchScene", TextOrNone(s.launchScene)},
                                                         {"feedGameScene", TextOrNone(s.feedGameScene)},
                                                         {"feedGameExtra", TextOrNone(s.feedGameExtra)},
                                                         {"feedGameContentId", TextOrNone(s.feedGameContentId)},
                                                         {"feedGameChannel", TextOrNone(s.feedGameChannel)},
                                                     }));
}

void DouYinFeedLaunchContext::Reset() {
    EnsureMessageBridge();
    State& s = Current();
    s.isResolved = s.isFeedStatusListenerReady = s.hasFeedEntered = false;
    s.launchScene.reset();
    s.feedGameScene.reset();
    s.feedGameExtra.reset();
    s.feedGameContentId.reset();
    s.feedGameChannel.reset();
    // Clearing these lets the three phases be reported again for the next launch.
    s._hasReportedDirectPlayStart = s._hasReportedFeedEnter = s._hasReportedDirectPlayFirstReturn = false;
    PublishState();
}

void DouYinFeedLaunchContext::Resolve(std::optional<std::string> launchScene, std::optional<std::string> feedGameScene,
                                      std::optional<std::string> feedGameExtra,
                                      std::optional<std::string> feedGameContentId,
                                      std::optional<std::string> feedGameChannel) {
    // Replaces all five texts, so an argument without a value clears the old one. hasFeedEntered
    // is left alone: if the feed was entered earlier, the report below can send both the start and
    // the enter phase.
    State& s = Current();
    s.launchScene = std::move(launchScene);
    s.feedGameScene = std::move(feedGameScene);
    s.feedGameExtra = std::move(feedGameExtra);
    s.feedGameContentId = std::move(feedGameContentId);
    s.feedGameChannel = std::move(feedGameChannel);
    // Set before publishing and reporting, since IsFeedUser refuses an unresolved state.
    s.isResolved = true;
    PublishState();
    TryReportDirectPlay();
}

void DouYinFeedLaunchContext::InjectDebugParameters() {
    // Overwrites the state with fixed sample values and raises all three flags, then publishes and
    // reports as Resolve does. The phase flags are untouched, so a phase already reported is not
    // repeated.
    State& s = Current();
    s.launchScene = "3041";
    s.feedGameScene = "0";
    s.feedGameExtra.reset();
    s.feedGameContentId = "CONTENT14093641474";
    s.feedGameChannel = "2";
    s.isResolved = s.isFeedStatusListenerReady = s.hasFeedEntered = true;
    PublishState();
    TryReportDirectPlay();
}

bool DouYinFeedLaunchContext::MarkFeedEntered() {
    State& s = Current();
    // Only the first call after a Reset gets past this and returns true; repeats neither publish
    // nor report.
    if (s.hasFeedEntered) return false;
    s.hasFeedEntered = true;
    PublishState();
    TryReportDirectPlay();
    return true;
}

void DouYinFeedLaunchContext::MarkFeedStatusListenerReady() {
    // No report follows, because readiness is not a condition of any phase.
    Current().isFeedStatusListenerReady = true;
    PublishState();
}

void DouYinFeedLaunchContext::ReportPhase(std::string_view phase) {
    // Uses the statistics manager without a test; both callers check it first.
    GameMgr::StatisticSDKMgr->EventTrack(std::string(GameMgr::GameStarEvent),
                                         {{std::string(GameMgr::GameStarDurationKey), GameMgr::GameStarDuration()},
                                          {std::string(GameMgr::GameStarPhaseKey), std::string(phase)}});
}

void DouYinFeedLaunchContext::TryReportDirectPlay() {
    // Leaves before any flag is set, so a call made too early uses nothing up and a later one can
    // still report.
    if (!IsDirectPlayUser() || !GameMgr::StatisticSDKMgr) return;
    State& s = Current();
    // The start phase comes first whichever way the calls arrive. Resolve then MarkFeedEntered
    // sends start, then enter; in the opposite order both go out from Resolve.
    if (!s._hasReportedDirectPlayStart) {
        // Marked before sending, so a nested call made while the event is tracked cannot send it
        // twice.
        s._hasReportedDirectPlayStart = true;
        ReportPhase(GameMgr::GameStarPhase::dy_direct_play_start);
    }
    if (s.hasFeedEntered && !s._hasReportedFeedEnter) {
        s._hasReportedFeedEnter = true;
        ReportPhase(GameMgr::GameStarPhase::dy_direct_play_feed_enter);
    }
}

bool DouYinFeedLaunchContext::TryReportFirstReturn() {
    State& s = Current();
    // Limited to acquisition users. False means that nothing was sent by this call, which includes
    // the case where the phase had been reported before.
    if (!IsAcquisitionUser() || s._hasReportedDirectPlayFirstReturn || !GameMgr::StatisticSDKMgr) return false;
    s._hasReportedDirectPlayFirstReturn = true;
    ReportPhase(GameMgr::GameStarPhase::dy_direct_play_first_return);
    return true;
}

}  // namespace resident

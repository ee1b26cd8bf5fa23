#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/object/Object.h"

namespace resident {

class INotificationCentre;
namespace host {
struct LifeState;
}

// How the Douyin mini-game host launched the client: whether the player came
// in from the host's feed, and the start-up analytics phases that follow. The
// main logic asks for the state with "RequestDouYinFeedLaunchState" and gets
// "DouYinFeedLaunchStateChanged"; it reports its first return with
// "ReportDouYinDirectPlayFirstReturn".
class DouYinFeedLaunchContext {
public:
    static constexpr std::string_view FeedLaunchSceneSuffix = "3041";
    static constexpr std::string_view RevisitChannel = "1";
    static constexpr std::string_view AcquisitionChannel = "2";
    static constexpr std::string_view RequestStateMessage = "RequestDouYinFeedLaunchState";
    static constexpr std::string_view StateChangedMessage = "DouYinFeedLaunchStateChanged";
    static constexpr std::string_view ReportDirectPlayFirstReturnMessage = "ReportDouYinDirectPlayFirstReturn";

    static bool IsResolved() { return isResolved_; }
    static bool IsFeedStatusListenerReady() { return isFeedStatusListenerReady_; }
    static bool HasFeedEntered() { return hasFeedEntered_; }
    static const std::optional<std::string>& LaunchScene() { return launchScene_; }
    static const std::optional<std::string>& FeedGameScene() { return feedGameScene_; }
    static const std::optional<std::string>& FeedGameExtra() { return feedGameExtra_; }
    static const std::optional<std::string>& FeedGameContentId() { return feedGameContentId_; }
    static const std::optional<std::string>& FeedGameChannel() { return feedGameChannel_; }

    static bool IsRevisitUser() { return IsFeedUser(RevisitChannel); }
    static bool IsAcquisitionUser();
    static bool IsDirectPlayUser() { return IsRevisitUser() || IsAcquisitionUser(); }

    static void Reset();
    static void Resolve(std::optional<std::string> launchScene, std::optional<std::string> feedGameScene,
                        std::optional<std::string> feedGameExtra, std::optional<std::string> feedGameContentId,
                        std::optional<std::string> feedGameChannel);
    static void InjectDebugParameters();
    static bool IsFeedUser(std::string_view channel);
    // True the first time only.
    static bool MarkFeedEntered();
    static void MarkFeedStatusListenerReady();

private:
    static void EnsureMessageBridge();
    static void PublishState();
    static void TryReportDirectPlay();
    static bool TryReportFirstReturn();
    static void ReportPhase(std::string_view phase);

    static inline bool isResolved_ = false;
    static inline bool isFeedStatusListenerReady_ = false;
    static inline bool hasFeedEntered_ = false;
    static inline std::optional<std::string> launchScene_;
    static inline std::optional<std::string> feedGameScene_;
    static inline std::optional<std::string> feedGameExtra_;
    static inline std::optional<std::string> feedGameContentId_;
    static inline std::optional<std::string> feedGameChannel_;
    // The centre the bridge is registered on; a new one replaces it.
    static inline host::Ref<INotificationCentre> _notificationCentre;
    // The owner of the bridge's registrations; a plain object, so they never expire.
    static inline const char MessageObserver = 0;
    static inline bool _hasReportedDirectPlayStart = false;
    static inline bool _hasReportedFeedEnter = false;
    static inline bool _hasReportedDirectPlayFirstReturn = false;
};

}  // namespace resident

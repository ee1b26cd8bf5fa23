#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/object/Object.h"
#include "host/scene/Engine.h"

namespace resident {

class INotificationCentre;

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

    static bool IsResolved();
    static bool IsFeedStatusListenerReady();
    static bool HasFeedEntered();
    static const std::optional<std::string>& LaunchScene();
    static const std::optional<std::string>& FeedGameScene();
    static const std::optional<std::string>& FeedGameExtra();
    static const std::optional<std::string>& FeedGameContentId();
    static const std::optional<std::string>& FeedGameChannel();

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

    // Everything above, kept by the running engine: each engine starts unresolved.
    struct State final : host::EngineService {
        explicit State(host::Engine&) {}
        bool isResolved = false;
        bool isFeedStatusListenerReady = false;
        bool hasFeedEntered = false;
        std::optional<std::string> launchScene;
        std::optional<std::string> feedGameScene;
        std::optional<std::string> feedGameExtra;
        std::optional<std::string> feedGameContentId;
        std::optional<std::string> feedGameChannel;
        // The centre the bridge is registered on; a new one replaces it.
        host::Ref<INotificationCentre> _notificationCentre;
        // The owner of the bridge's registrations; a plain object, so they never expire.
        const char MessageObserver = 0;
        bool _hasReportedDirectPlayStart = false;
        bool _hasReportedFeedEnter = false;
        bool _hasReportedDirectPlayFirstReturn = false;
    };
    static State& Current();
};

}  // namespace resident

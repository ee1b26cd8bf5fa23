/*
 * Builds one event from the phase, the start-up duration and the caller's extras, and hands it to
 * the statistics manager.
 */
#include "login/GameStarReport.h"

#include <string>

#include "registry/GameRegistry.h"
#include "sdk/StatisticSDKMgr.h"

namespace resident {

void GameStarReport::Send(std::string_view phase, SDKEventProperties extra) {
    if (!GameRegistry::StatisticSDKMgr) return;
    SDKEventProperties properties{{std::string(GameRegistry::GameStarDurationKey), GameRegistry::GameStarDuration()},
                                  {std::string(GameRegistry::GameStarPhaseKey), std::string(phase)}};
    // Merged last, so an extra under the duration or phase key replaces the value set above.
    properties.update(extra);
    GameRegistry::StatisticSDKMgr->EventTrack(std::string(GameRegistry::GameStarEvent), properties);
}

}  // namespace resident

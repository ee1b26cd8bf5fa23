#pragma once

#include <string_view>

#include "sdk/SDKInfo.h"

namespace resident {

// The start-up analytics event ("ks_game_star") of the login flow's phases.
class GameStarReport {
public:
    // Sends the phase with the time since start-up and the `extra` properties;
    // nothing while no statistics manager exists.
    static void Send(std::string_view phase, SDKEventProperties extra = SDKEventProperties::object());
};

}  // namespace resident

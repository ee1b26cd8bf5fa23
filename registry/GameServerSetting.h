#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace resident {

// One game server; the main logic fills GameConfig::GameServerSettings.
struct GameServerSetting {
    // Matches an entry of GameServerGroup::GameServers.
    std::optional<std::string> ID;
    std::int32_t Index = 0;
    std::optional<std::string> Name;
    std::optional<std::string> ApiUrl;
    std::optional<std::string> Params;
    bool SkipGuide = false;
    bool SkipUiLock = false;
    std::optional<std::string> OpenTimeInUtc;
};

}  // namespace resident

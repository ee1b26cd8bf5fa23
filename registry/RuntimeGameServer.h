#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "registry/GameServerGroup.h"
#include "registry/GameServerSetting.h"

namespace resident {

// The merged view of the server list and the chosen server.
struct RuntimeGameServer {
    std::optional<std::string> ServerID;
    std::int32_t ServerIndex = 0;
    std::optional<std::string> Platform;
    std::optional<std::string> NewPackageUrl;
    std::optional<std::string> ResourcesUrl;
    std::optional<std::string> ResourcesKey;
    std::optional<std::string> GameVersionFiles;
    std::optional<std::string> Name;
    std::optional<std::string> ApiUrl;
    std::optional<std::string> Params;
    bool SkipGuide = false;
    bool SkipUiLock = false;
    std::optional<std::string> GateUrl;
    std::optional<std::string> OpenTimeInUtc;
    SharedStringMap Others = std::make_shared<std::map<std::string, std::string>>();
    std::optional<std::string> ChatServer;

    RuntimeGameServer() = default;
    // Takes the list's fields (sharing its Others map) and, when given, the server's.
    // Without a server it warns "Server = null".
    RuntimeGameServer(const GameServerGroup& group, const GameServerSetting* server);

    static RuntimeGameServer FromJson(std::string_view text);
    nlohmann::ordered_json ToJson() const;

    std::string GetFinalResourcesKey() const;
};

}  // namespace resident

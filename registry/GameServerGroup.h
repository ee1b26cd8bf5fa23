#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resident {

// Free key/value settings shared by reference between the server list and the
// records derived from it.
using SharedStringMap = std::shared_ptr<std::map<std::string, std::string>>;

// The server list the client downloads at start-up.
struct GameServerGroup {
    std::optional<std::string> Area;
    std::optional<std::string> Platform;
    // Where a player with an outdated application is sent.
    std::optional<std::string> NewPackageUrl;
    std::optional<std::string> ResourcesUrl;
    std::optional<std::string> ResourcesKey;
    std::optional<std::string> BuildKey;
    // Path of the content version file, e.g. "bundles-windows/versions_dev_windows.json".
    std::optional<std::string> GameVersionFiles;
    std::optional<std::string> GateUrl;
    SharedStringMap Others = std::make_shared<std::map<std::string, std::string>>();
    std::vector<std::string> GameServers;
    std::optional<std::string> ServerList;
    std::optional<std::vector<std::string>> OtherServerList;
    // Newest application version; OtherVersion lists older ones still accepted.
    std::optional<std::string> PackageVersion;
    std::optional<std::vector<std::string>> OtherVersion;
    std::optional<std::string> ChatServer;

    // Keys match ignoring case; unknown keys are ignored; missing ones keep the defaults.
    static GameServerGroup FromJson(std::string_view text);

    std::string GetFinalResourcesKey() const;
};

}  // namespace resident

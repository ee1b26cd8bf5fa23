#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

// The package setting that ships inside the application.
struct GamePackageSetting {
    // Market area: "cn", "en", "tw", "kr", "jp"; none or empty counts as "cn".
    std::optional<std::string> Area;
    std::optional<std::string> ChannelId;
    std::optional<std::string> Platform;
    std::optional<std::string> ResourcesKey;
    // Base address of the server list and the content files; the deployment's
    // download server by default.
    std::optional<std::string> ServerListFileUrl;
    bool LoadServerListFromGate = false;
    std::optional<std::string> GateServerUrl;
    std::optional<std::string> ServerListFileName = std::string("develop/ServerList.json");
    std::optional<std::string> CustomVersionsFilename = std::string();
    std::optional<std::string> ConfigTool;

    // A record with the compiled and deployment defaults.
    static GamePackageSetting Defaults();
    // Keys match ignoring case; unknown keys are ignored; missing ones keep the defaults.
    static GamePackageSetting FromJson(std::string_view text);
    nlohmann::ordered_json ToJson() const;

    std::string GetFinalResourcesKey() const;
};

}  // namespace resident

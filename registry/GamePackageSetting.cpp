/*
 * Builds the package setting and converts it to and from JSON. Defaults() lays the deployment's
 * addresses over the compiled values, FromJson() reads a text on top of that, and ToJson() writes
 * the same key names, so a saved record can be read back.
 */
#include "registry/GamePackageSetting.h"

#include "host/json/JsonDocument.h"
#include "registry/DeploymentSetting.h"
#include "registry/RecordJson.h"

namespace resident {

GamePackageSetting GamePackageSetting::Defaults() {
    GamePackageSetting setting;
    // This goes through the engine's service, so even parsing a setting needs a current engine.
    const auto& deployment = DeploymentSetting::Current();
    setting.ServerListFileUrl = deployment.DownloadServerUrl;
    setting.GateServerUrl = deployment.GateServerUrl;
    return setting;
}

GamePackageSetting GamePackageSetting::FromJson(std::string_view text) {
    const host::json::Document fields(text, "GamePackageSetting", kRecordJsonRules);
    // Starting from the defaults lets a file name just the fields it changes.
    GamePackageSetting s = Defaults();
    fields->Read("Area", s.Area);
    fields->Read("ChannelId", s.ChannelId);
    fields->Read("Platform", s.Platform);
    fields->Read("ResourcesKey", s.ResourcesKey);
    fields->Read("ServerListFileUrl", s.ServerListFileUrl);
    fields->Read("LoadServerListFromGate", s.LoadServerListFromGate);
    fields->Read("GateServerUrl", s.GateServerUrl);
    fields->Read("ServerListFileName", s.ServerListFileName);
    fields->Read("CustomVersionsFilename", s.CustomVersionsFilename);
    fields->Read("ConfigTool", s.ConfigTool);
    return s;
}

// The ordered type keeps the keys in the order assigned here, so saved files keep a stable layout.
nlohmann::ordered_json GamePackageSetting::ToJson() const {
    nlohmann::ordered_json j;
    j["Area"] = host::json::OrNull(Area);
    j["ChannelId"] = host::json::OrNull(ChannelId);
    j["Platform"] = host::json::OrNull(Platform);
    j["ResourcesKey"] = host::json::OrNull(ResourcesKey);
    j["ServerListFileUrl"] = host::json::OrNull(ServerListFileUrl);
    j["LoadServerListFromGate"] = LoadServerListFromGate;
    j["GateServerUrl"] = host::json::OrNull(GateServerUrl);
    j["ServerListFileName"] = host::json::OrNull(ServerListFileName);
    j["CustomVersionsFilename"] = host::json::OrNull(CustomVersionsFilename);
    j["ConfigTool"] = host::json::OrNull(ConfigTool);
    return j;
}

std::string GamePackageSetting::GetFinalResourcesKey() const {
    // The dash stays when a part is absent: no platform with key "a" gives "-a".
    return Platform.value_or("") + "-" + ResourcesKey.value_or("");
}

}  // namespace resident

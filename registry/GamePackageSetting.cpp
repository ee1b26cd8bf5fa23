#include "registry/GamePackageSetting.h"

#include "registry/DeploymentSetting.h"
#include "registry/JsonFields.h"

namespace resident {

GamePackageSetting GamePackageSetting::Defaults() {
    GamePackageSetting setting;
    const auto& deployment = DeploymentSetting::Current();
    setting.ServerListFileUrl = deployment.DownloadServerUrl;
    setting.GateServerUrl = deployment.GateServerUrl;
    return setting;
}

GamePackageSetting GamePackageSetting::FromJson(std::string_view text) {
    JsonFields fields(text);
    GamePackageSetting s = Defaults();
    fields.Read("Area", s.Area);
    fields.Read("ChannelId", s.ChannelId);
    fields.Read("Platform", s.Platform);
    fields.Read("ResourcesKey", s.ResourcesKey);
    fields.Read("ServerListFileUrl", s.ServerListFileUrl);
    fields.Read("LoadServerListFromGate", s.LoadServerListFromGate);
    fields.Read("GateServerUrl", s.GateServerUrl);
    fields.Read("ServerListFileName", s.ServerListFileName);
    fields.Read("CustomVersionsFilename", s.CustomVersionsFilename);
    fields.Read("ConfigTool", s.ConfigTool);
    return s;
}

nlohmann::ordered_json GamePackageSetting::ToJson() const {
    nlohmann::ordered_json j;
    j["Area"] = JsonFields::ToJson(Area);
    j["ChannelId"] = JsonFields::ToJson(ChannelId);
    j["Platform"] = JsonFields::ToJson(Platform);
    j["ResourcesKey"] = JsonFields::ToJson(ResourcesKey);
    j["ServerListFileUrl"] = JsonFields::ToJson(ServerListFileUrl);
    j["LoadServerListFromGate"] = LoadServerListFromGate;
    j["GateServerUrl"] = JsonFields::ToJson(GateServerUrl);
    j["ServerListFileName"] = JsonFields::ToJson(ServerListFileName);
    j["CustomVersionsFilename"] = JsonFields::ToJson(CustomVersionsFilename);
    j["ConfigTool"] = JsonFields::ToJson(ConfigTool);
    return j;
}

std::string GamePackageSetting::GetFinalResourcesKey() const {
    return Platform.value_or("") + "-" + ResourcesKey.value_or("");
}

}  // namespace resident

#include "registry/GameServerGroup.h"

#include "host/json/JsonDocument.h"
#include "registry/RecordJson.h"

namespace resident {

GameServerGroup GameServerGroup::FromJson(std::string_view text) {
    const host::json::Document fields(text, "GameServerGroup", kRecordJsonRules);
    GameServerGroup g;
    fields->Read("Area", g.Area);
    fields->Read("Platform", g.Platform);
    fields->Read("NewPackageUrl", g.NewPackageUrl);
    fields->Read("ResourcesUrl", g.ResourcesUrl);
    fields->Read("ResourcesKey", g.ResourcesKey);
    fields->Read("BuildKey", g.BuildKey);
    fields->Read("GameVersionFiles", g.GameVersionFiles);
    fields->Read("GateUrl", g.GateUrl);
    fields->Read("Others", g.Others);
    fields->Read("GameServers", g.GameServers);
    fields->Read("ServerList", g.ServerList);
    fields->Read("OtherServerList", g.OtherServerList);
    fields->Read("PackageVersion", g.PackageVersion);
    fields->Read("OtherVersion", g.OtherVersion);
    fields->Read("ChatServer", g.ChatServer);
    return g;
}

std::string GameServerGroup::GetFinalResourcesKey() const {
    return Platform.value_or("") + "-" + ResourcesKey.value_or("");
}

}  // namespace resident

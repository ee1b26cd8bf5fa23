/*
 * Joins a server group and one of its servers into a flat record, and carries that record to and
 * from JSON. The constructor copies the group's fields first and the server's after them, so a
 * record built without a server still has its group half. FromJson and ToJson name the same keys,
 * one for each field, so a new field needs a line in both.
 */
#include "registry/RuntimeGameServer.h"

#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "registry/RecordJson.h"

namespace resident {

RuntimeGameServer::RuntimeGameServer(const GameServerGroup& group, const GameServerSetting* server)
    : Platform(group.Platform),
      NewPackageUrl(group.NewPackageUrl),
      ResourcesUrl(group.ResourcesUrl),
      ResourcesKey(group.ResourcesKey),
      GameVersionFiles(group.GameVersionFiles),
      GateUrl(group.GateUrl),
      Others(group.Others),
      ChatServer(group.ChatServer) {
    // Without a server the fields set below keep their defaults: index 0, both skip flags false
    // and the strings absent.
    if (server == nullptr) {
        host::Log::Warning("Server = null");
        return;
    }
    ServerID = server->ID;
    ServerIndex = server->Index;
    Name = server->Name;
    ApiUrl = server->ApiUrl;
    Params = server->Params;
    SkipGuide = server->SkipGuide;
    SkipUiLock = server->SkipUiLock;
    OpenTimeInUtc = server->OpenTimeInUtc;
}

RuntimeGameServer RuntimeGameServer::FromJson(std::string_view text) {
    const host::json::Document fields(text, "RuntimeGameServer", kRecordJsonRules);
    RuntimeGameServer r;
    fields->Read("ServerID", r.ServerID);
    fields->Read("ServerIndex", r.ServerIndex);
    fields->Read("Platform", r.Platform);
    fields->Read("NewPackageUrl", r.NewPackageUrl);
    fields->Read("ResourcesUrl", r.ResourcesUrl);
    fields->Read("ResourcesKey", r.ResourcesKey);
    fields->Read("GameVersionFiles", r.GameVersionFiles);
    fields->Read("Name", r.Name);
    fields->Read("ApiUrl", r.ApiUrl);
    fields->Read("Params", r.Params);
    fields->Read("SkipGuide", r.SkipGuide);
    fields->Read("SkipUiLock", r.SkipUiLock);
    fields->Read("GateUrl", r.GateUrl);
    fields->Read("OpenTimeInUtc", r.OpenTimeInUtc);
    fields->Read("Others", r.Others);
    fields->Read("ChatServer", r.ChatServer);
    return r;
}

nlohmann::ordered_json RuntimeGameServer::ToJson() const {
    nlohmann::ordered_json j;
    j["ServerID"] = host::json::OrNull(ServerID);
    j["ServerIndex"] = ServerIndex;
    j["Platform"] = host::json::OrNull(Platform);
    j["NewPackageUrl"] = host::json::OrNull(NewPackageUrl);
    j["ResourcesUrl"] = host::json::OrNull(ResourcesUrl);
    j["ResourcesKey"] = host::json::OrNull(ResourcesKey);
    j["GameVersionFiles"] = host::json::OrNull(GameVersionFiles);
    j["Name"] = host::json::OrNull(Name);
    j["ApiUrl"] = host::json::OrNull(ApiUrl);
    j["Params"] = host::json::OrNull(Params);
    j["SkipGuide"] = SkipGuide;
    j["SkipUiLock"] = SkipUiLock;
    j["GateUrl"] = host::json::OrNull(GateUrl);
    j["OpenTimeInUtc"] = host::json::OrNull(OpenTimeInUtc);
    // A null map is written as null, while a map with no entries is written as an empty object.
    j["Others"] = Others ? nlohmann::ordered_json(*Others) : nlohmann::ordered_json(nullptr);
    j["ChatServer"] = host::json::OrNull(ChatServer);
    return j;
}

std::string RuntimeGameServer::GetFinalResourcesKey() const {
    // An absent part counts as empty but the dash stays: platform "a" and key "b" give "a-b", no
    // platform gives "-b", and neither gives "-".
    return Platform.value_or("") + "-" + ResourcesKey.value_or("");
}

}  // namespace resident

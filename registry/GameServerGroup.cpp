/*
 * Builds the server-list record from JSON text and joins its platform and resources key into one
 * string. FromJson opens the text once, then the helpers each look up one member by name and fill
 * one field. A missing member returns early and leaves the default, while null gives none for
 * optional fields and an empty list or map for the others.
 */
#include "registry/GameServerGroup.h"

#include "host/json/JsonDocument.h"
#include "registry/RecordJson.h"

namespace resident {

namespace {

// The list is written by hand on the download server: a version typed as 1.2
// or a server id typed as 1001 must not cost the player the whole list. As a
// general reader does, a number or a boolean where text is expected reads as
// its JSON text; anything else still fails.
std::string Text(const host::json::Reader& r) {
    const auto& value = r.value();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return r.As<std::string>();
}

void ReadText(const host::json::Reader& fields, std::string_view name, std::optional<std::string>& field) {
    auto member = fields.Member(name);
    if (!member) return;
    // Null is tested before Text, because Text returns a plain string and could not express none.
    field = member->value().is_null() ? std::nullopt : std::optional(Text(*member));
}

std::vector<std::string> Texts(const host::json::Reader& r) {
    std::vector<std::string> out;
    // Null counts as an empty list only under the Empty rule, which kRecordJsonRules sets for this
    // record.
    if (r.value().is_null() && r.rules().null == host::json::Null::Empty) return out;
    for (const auto& item : r.Items()) out.push_back(Text(item));
    return out;
}

void ReadTexts(const host::json::Reader& fields, std::string_view name, std::vector<std::string>& field) {
    if (auto member = fields.Member(name)) field = Texts(*member);
}

void ReadTexts(const host::json::Reader& fields, std::string_view name,
               std::optional<std::vector<std::string>>& field) {
    auto member = fields.Member(name);
    if (!member) return;
    // Without this test Texts would turn null into an empty list, and none could no longer be told
    // from a list with no entries.
    field = member->value().is_null() ? std::nullopt : std::optional(Texts(*member));
}

void ReadTextMap(const host::json::Reader& fields, std::string_view name, SharedStringMap& field) {
    auto member = fields.Member(name);
    if (!member) return;
    // Filled apart and swapped in at the end: a value that fails to read leaves the old map in
    // place, and other holders of that map see no change.
    auto map = std::make_shared<std::map<std::string, std::string>>();
    if (!member->value().is_null())
        for (const auto& [key, value] : member->Members()) map->insert_or_assign(key, Text(value));
    field = std::move(map);
}

}  // namespace

GameServerGroup GameServerGroup::FromJson(std::string_view text) {
    const host::json::Document fields(text, "GameServerGroup", kRecordJsonRules);
    GameServerGroup g;
    ReadText(fields.root(), "Area", g.Area);
    ReadText(fields.root(), "Platform", g.Platform);
    ReadText(fields.root(), "NewPackageUrl", g.NewPackageUrl);
    ReadText(fields.root(), "ResourcesUrl", g.ResourcesUrl);
    ReadText(fields.root(), "ResourcesKey", g.ResourcesKey);
    ReadText(fields.root(), "BuildKey", g.BuildKey);
    ReadText(fields.root(), "GameVersionFiles", g.GameVersionFiles);
    ReadText(fields.root(), "GateUrl", g.GateUrl);
    ReadTextMap(fields.root(), "Others", g.Others);
    ReadTexts(fields.root(), "GameServers", g.GameServers);
    ReadText(fields.root(), "ServerList", g.ServerList);
    ReadTexts(fields.root(), "OtherServerList", g.OtherServerList);
    ReadText(fields.root(), "PackageVersion", g.PackageVersion);
    ReadTexts(fields.root(), "OtherVersion", g.OtherVersion);
    ReadText(fields.root(), "ChatServer", g.ChatServer);
    return g;
}

std::string GameServerGroup::GetFinalResourcesKey() const {
    // The dash is written even when a part is none: "windows" and "abc" give "windows-abc", a
    // missing platform gives "-abc".
    return Platform.value_or("") + "-" + ResourcesKey.value_or("");
}

}  // namespace resident

/*
 * Holds the role data sent to the publisher, taking it from a string table and writing it out as
 * JSON. Fill replaces the whole role or, when a key is missing, throws and changes nothing; ToJson
 * can be called before any Fill.
 */
#include "sdk/Quillon_GameRoleInfo.h"

#include <stdexcept>

#include "host/json/JsonValue.h"

namespace resident {

namespace {

// Returns a reference into the table, so it is valid only while the table's entry exists. An empty
// value is accepted; only an absent key throws.
const std::string& Required(const SDKInfo& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) throw std::out_of_range(std::string("role info has no \"") + key + "\"");
    return it->second;
}

}  // namespace

void Quillon_GameRoleInfo::Fill(const SDKInfo& info) {
    // All keys are read before any field changes, so a missing key leaves the role as it was.
    Quillon_GameRoleInfo next;
    next.roleId = Required(info, "roleId");
    next.roleName = Required(info, "roleName");
    // Some table keys differ from the field names: roleLevel, roleCreateTime, serverId and
    // serverName are stored under the names the JSON uses.
    next.userLevel = Required(info, "roleLevel");
    next.roleCTime = Required(info, "roleCreateTime");
    next.gameServerId = Required(info, "serverId");
    next.gameServerName = Required(info, "serverName");
    next.vipLevel = Required(info, "vipLevel");
    next.balance = Required(info, "balance");
    next.partyName = Required(info, "partyName");
    *this = std::move(next);
}

std::string Quillon_GameRoleInfo::ToJson() const {
    // ordered_json keeps the order of insertion; the plain json type would sort the keys by name.
    nlohmann::ordered_json json;
    json["roleId"] = host::json::OrNull(roleId);
    json["roleName"] = host::json::OrNull(roleName);
    json["userLevel"] = host::json::OrNull(userLevel);
    json["roleCTime"] = host::json::OrNull(roleCTime);
    json["gameServerId"] = host::json::OrNull(gameServerId);
    json["gameServerName"] = host::json::OrNull(gameServerName);
    json["vipLevel"] = host::json::OrNull(vipLevel);
    json["balance"] = host::json::OrNull(balance);
    json["partyName"] = host::json::OrNull(partyName);
    return json.dump();
}

}  // namespace resident

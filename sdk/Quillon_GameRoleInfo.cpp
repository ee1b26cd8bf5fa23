#include "sdk/Quillon_GameRoleInfo.h"

#include <stdexcept>

namespace resident {

namespace {

const std::string& Required(const SDKInfo& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) throw std::out_of_range(std::string("role info has no \"") + key + "\"");
    return it->second;
}

nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void Quillon_GameRoleInfo::Fill(const SDKInfo& info) {
    // All keys are read before any field changes, so a missing key leaves the role as it was.
    Quillon_GameRoleInfo next;
    next.roleId = Required(info, "roleId");
    next.roleName = Required(info, "roleName");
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
    nlohmann::ordered_json json;
    json["roleId"] = TextOrNull(roleId);
    json["roleName"] = TextOrNull(roleName);
    json["userLevel"] = TextOrNull(userLevel);
    json["roleCTime"] = TextOrNull(roleCTime);
    json["gameServerId"] = TextOrNull(gameServerId);
    json["gameServerName"] = TextOrNull(gameServerName);
    json["vipLevel"] = TextOrNull(vipLevel);
    json["balance"] = TextOrNull(balance);
    json["partyName"] = TextOrNull(partyName);
    return json.dump();
}

}  // namespace resident

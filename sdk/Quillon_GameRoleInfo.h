#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/SDKInfo.h"

namespace resident {

// The current role as the publisher receives it; fields never set go out as null.
struct Quillon_GameRoleInfo {
    std::optional<std::string> roleId;
    std::optional<std::string> roleName;
    std::optional<std::string> userLevel;
    std::optional<std::string> roleCTime;
    std::optional<std::string> gameServerId;
    std::optional<std::string> gameServerName;
    std::optional<std::string> vipLevel;
    std::optional<std::string> balance;
    std::optional<std::string> partyName;

    // Every one of the nine role-info keys must be present (std::out_of_range otherwise).
    void Fill(const SDKInfo& info);
    // The JSON object with the field names as keys, in declaration order.
    std::string ToJson() const;
};

}  // namespace resident

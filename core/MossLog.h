#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace resident {

// One record of the local-network timing log. The JSON form has one member per
// field, in declaration order, named exactly as the fields.
struct MossLog {
    std::int32_t _id = 0;
    // ISO 8601 local date-time with fractional seconds and the UTC offset.
    std::string Time;
    std::optional<std::string> Server;
    std::optional<std::string> RoleId;
    std::int32_t UserId = 0;
    std::optional<std::string> Command;
    std::optional<std::string> CommandParam;
    std::optional<std::string> CommandParamMain;
    std::optional<std::string> GainItemType;
    std::int32_t ItemGain = 0;
    std::int32_t ItemCost = 0;
    std::int32_t ItemCount = 0;
    std::optional<std::string> Atk;
    std::optional<std::string> AtkMul;
    std::optional<std::string> Def;
    std::optional<std::string> DefMul;
    std::optional<std::string> Hp;
    std::optional<std::string> HpMul;
    std::int64_t Level = 0;
    std::int64_t Stage = 0;

    nlohmann::ordered_json ToJson() const;
    // "2026-12-23T05:27:07.12+08:00": up to seven fraction digits, trailing zeros dropped.
    static std::string FormatTime(const std::string& roundTripLocalTime);
};

}  // namespace resident

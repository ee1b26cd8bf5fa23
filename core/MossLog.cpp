#include "core/MossLog.h"

namespace resident {

namespace {

nlohmann::ordered_json Text(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json MossLog::ToJson() const {
    nlohmann::ordered_json j;
    j["_id"] = _id;
    j["Time"] = Time;
    j["Server"] = Text(Server);
    j["RoleId"] = Text(RoleId);
    j["UserId"] = UserId;
    j["Command"] = Text(Command);
    j["CommandParam"] = Text(CommandParam);
    j["CommandParamMain"] = Text(CommandParamMain);
    j["GainItemType"] = Text(GainItemType);
    j["ItemGain"] = ItemGain;
    j["ItemCost"] = ItemCost;
    j["ItemCount"] = ItemCount;
    j["Atk"] = Text(Atk);
    j["AtkMul"] = Text(AtkMul);
    j["Def"] = Text(Def);
    j["DefMul"] = Text(DefMul);
    j["Hp"] = Text(Hp);
    j["HpMul"] = Text(HpMul);
    j["Level"] = Level;
    j["Stage"] = Stage;
    return j;
}

std::string MossLog::FormatTime(const std::string& roundTripLocalTime) {
    auto dot = roundTripLocalTime.find('.');
    if (dot == std::string::npos) return roundTripLocalTime;
    auto offset = roundTripLocalTime.find_first_of("+-Z", dot);
    if (offset == std::string::npos) offset = roundTripLocalTime.size();
    auto last = roundTripLocalTime.find_last_not_of('0', offset - 1);
    // Nothing but zeros: the fraction goes with its dot.
    std::size_t keep = last == dot ? dot : last + 1;
    return roundTripLocalTime.substr(0, keep) + roundTripLocalTime.substr(offset);
}

}  // namespace resident

/*
 * Builds the JSON form of a log record and shortens the fraction in its timestamp.
 */
#include "core/MossLog.h"

#include "host/json/JsonValue.h"

namespace resident {

nlohmann::ordered_json MossLog::ToJson() const {
    // An ordered_json keeps insertion order, so the order of these assignments is the order of
    // members in the output.
    nlohmann::ordered_json j;
    j["_id"] = _id;
    j["Time"] = Time;
    j["Server"] = host::json::OrNull(Server);
    j["RoleId"] = host::json::OrNull(RoleId);
    j["UserId"] = UserId;
    j["Command"] = host::json::OrNull(Command);
    j["CommandParam"] = host::json::OrNull(CommandParam);
    j["CommandParamMain"] = host::json::OrNull(CommandParamMain);
    j["GainItemType"] = host::json::OrNull(GainItemType);
    j["ItemGain"] = ItemGain;
    j["ItemCost"] = ItemCost;
    j["ItemCount"] = ItemCount;
    j["Atk"] = host::json::OrNull(Atk);
    j["AtkMul"] = host::json::OrNull(AtkMul);
    j["Def"] = host::json::OrNull(Def);
    j["DefMul"] = host::json::OrNull(DefMul);
    j["Hp"] = host::json::OrNull(Hp);
    j["HpMul"] = host::json::OrNull(HpMul);
    j["Level"] = Level;
    j["Stage"] = Stage;
    return j;
}

std::string MossLog::FormatTime(const std::string& roundTripLocalTime) {
    auto dot = roundTripLocalTime.find('.');
    if (dot == std::string::npos) return roundTripLocalTime;
    // Searching from the dot skips the hyphens in the date, which would otherwise match as an
    // offset sign.
    auto offset = roundTripLocalTime.find_first_of("+-Z", dot);
    if (offset == std::string::npos) offset = roundTripLocalTime.size();
    // The dot is not a zero, so this search stops there at the latest: ".1200000+08:00" becomes
    // ".12+08:00", and ".0000000+08:00" becomes "+08:00".
    auto last = roundTripLocalTime.find_last_not_of('0', offset - 1);
    // Nothing but zeros: the fraction goes with its dot.
    std::size_t keep = last == dot ? dot : last + 1;
    return roundTripLocalTime.substr(0, keep) + roundTripLocalTime.substr(offset);
}

}  // namespace resident

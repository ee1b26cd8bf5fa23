/*
 * Builds a map from two-letter region codes to numeric codes from the host's region table and
 * looks regions up in it.
 */
#include "startup/Iso3166Helper.h"

#include "host/localization/IsoRegionTable.h"
#include "host/log/Log.h"
#include "host/text/Format.h"

namespace resident {

const std::unordered_map<std::string, std::int32_t>& Iso3166Helper::Iso3166NumericDictionary() {
    // The lambda runs once, on the first call; later calls return the same map.
    static const std::unordered_map<std::string, std::int32_t> table = [] {
        std::unordered_map<std::string, std::int32_t> codes;
        // emplace keeps the first entry if an alpha-2 code occurs twice.
        for (const auto& region : host::IsoRegions()) codes.emplace(region.alpha2, region.numeric);
        return codes;
    }();
    return table;
}

std::int32_t Iso3166Helper::NumericIsoCode(const host::RegionInfo& regionInfo) {
    const auto& table = Iso3166NumericDictionary();
    auto it = table.find(regionInfo.TwoLetterISORegionName());
    if (it != table.end()) return it->second;
    host::Log::Error(host::Format("There is no numeric value for regionInfo {0}", regionInfo.Name()));
    return 0;
}

}  // namespace resident

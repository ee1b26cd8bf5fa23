#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/localization/RegionInfo.h"

namespace resident {

// ISO 3166-1 numeric codes by alpha-2 code.
class Iso3166Helper {
public:
    // All 249 assigned codes (AF -> 4 ... ZW -> 716), built on first use.
    static const std::unordered_map<std::string, std::int32_t>& Iso3166NumericDictionary();
    // The region's numeric code; 0 (with an error line) for a region outside the table.
    static std::int32_t NumericIsoCode(const host::RegionInfo& regionInfo);
};

}  // namespace resident

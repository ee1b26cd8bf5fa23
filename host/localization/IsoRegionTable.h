#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace resident::host {

// One ISO 3166-1 entry.
struct IsoRegion {
    std::string_view alpha2;
    std::string_view alpha3;
    std::int32_t numeric;
    std::string_view englishName;
};

// All 249 assigned ISO 3166-1 codes, sorted by alpha-2 code.
std::span<const IsoRegion> IsoRegions();
// The entry of an upper-case alpha-2 code, or null.
const IsoRegion* FindIsoRegion(std::string_view alpha2);

}  // namespace resident::host

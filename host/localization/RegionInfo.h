#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident::host {

// A country or region, named by the region part of a culture name. A region
// code outside ISO 3166-1 (a user-defined culture) still makes a RegionInfo:
// it carries the code as its names and has no numeric code or geographic id.
class RegionInfo {
public:
    // From "language-REGION" (or a bare two-letter region code). Throws
    // host::ArgumentError when the name carries no region.
    explicit RegionInfo(std::string_view cultureOrRegionName);
    // The region of the current process culture.
    static RegionInfo CurrentRegion();

    const std::string& Name() const { return twoLetter_; }
    const std::string& TwoLetterISORegionName() const { return twoLetter_; }
    const std::string& ThreeLetterISORegionName() const { return threeLetter_; }
    const std::string& DisplayName() const { return displayName_; }
    const std::string& EnglishName() const { return displayName_; }
    // The ISO 3166-1 numeric code, which this platform uses as its geographic
    // id; 0 for a region outside the table.
    std::int32_t GeoId() const { return geoId_; }
    bool isKnown() const { return geoId_ != 0; }

private:
    std::string twoLetter_;
    std::string threeLetter_;
    std::string displayName_;
    std::int32_t geoId_ = 0;
};

}  // namespace resident::host

/*
 * Turns a culture or region name into a region's codes and English name. The constructor cuts the
 * region out with RegionPart, upper-cases it and looks it up in the ISO table, falling back to the
 * bare code when the table has no entry.
 */
#include "host/localization/RegionInfo.h"

#include "host/Errors.h"
#include "host/localization/CultureInfo.h"
#include "host/localization/IsoRegionTable.h"
#include "host/text/IgnoreCase.h"

namespace resident::host {
namespace {

// The last part of "zh-Hant-TW" that looks like a region: two letters or three digits.
std::string_view RegionPart(std::string_view name) {
    // The result is a view into the argument, so it must not outlive that text. In "zh-Hant-TW",
    // "zh" is passed over as the first part and "Hant" for its length, which leaves "TW".
    std::string_view found;
    std::size_t start = 0;
    bool first = true;
    while (start <= name.size()) {
        auto end = name.find_first_of("-_", start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? name.size() - start : end - start);
        // Alone, "CN" is a region but "en" a culture without one.
        bool single = first && end == std::string_view::npos && part.size() == 2 && part[0] >= 'A' && part[0] <= 'Z' &&
                      part[1] >= 'A' && part[1] <= 'Z';
        if (part.size() == 2 && (!first || single)) found = part;
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return found;
}

}  // namespace

RegionInfo::RegionInfo(std::string_view cultureOrRegionName) {
    std::string_view region = RegionPart(cultureOrRegionName);
    if (region.empty())
        throw ArgumentError("Culture name '" + std::string(cultureOrRegionName) + "' does not name a region.");
    // Upper-cased before the lookup because the table is keyed by upper-case codes: "en-us" finds
    // "US".
    for (char c : region) twoLetter_.push_back(ToUpperAscii(c));
    if (const IsoRegion* iso = FindIsoRegion(twoLetter_)) {
        threeLetter_ = iso->alpha3;
        displayName_ = iso->englishName;
        geoId_ = iso->numeric;
        return;
    }
    // geoId_ stays 0 here, which is what makes isKnown() false.
    threeLetter_ = twoLetter_;
    displayName_ = twoLetter_;
}

// Throws ArgumentError when the current culture is the invariant "", since that has no region
// part.
RegionInfo RegionInfo::CurrentRegion() {
    return RegionInfo(CultureInfo::CurrentCulture());
}

}  // namespace resident::host

/*
 * Turns a POSIX locale name, given or taken from the environment, into one of the languages the
 * host distinguishes. The name is cut down to its language and the part after it; Chinese is
 * decided by that second part, and the rest by a table of two-letter codes. Whatever matches
 * neither is Unknown.
 */
#include "host/app/SystemLanguage.h"

#include <array>
#include <cstdlib>
#include <string>

#include "host/text/Strings.h"

namespace resident::host {
namespace {

struct LanguageCode {
    std::string_view code;
    SystemLanguage language;
};

// Codes are lower case because the locale's language is lowered before the comparison. Chinese has
// no row, as ChineseVariant handles it earlier.
constexpr std::array kCodes{
    LanguageCode{"en", SystemLanguage::English},    LanguageCode{"ja", SystemLanguage::Japanese},
    LanguageCode{"ko", SystemLanguage::Korean},     LanguageCode{"fr", SystemLanguage::French},
    LanguageCode{"de", SystemLanguage::German},     LanguageCode{"es", SystemLanguage::Spanish},
    LanguageCode{"pt", SystemLanguage::Portuguese}, LanguageCode{"it", SystemLanguage::Italian},
    LanguageCode{"ru", SystemLanguage::Russian},    LanguageCode{"th", SystemLanguage::Thai},
    LanguageCode{"vi", SystemLanguage::Vietnamese}, LanguageCode{"id", SystemLanguage::Indonesian},
    LanguageCode{"ar", SystemLanguage::Arabic},     LanguageCode{"tr", SystemLanguage::Turkish},
};

using namespace std::string_view_literals;

// Indexed by the enumerator's value, so the order must be that of SystemLanguage.
constexpr std::array kNames{
    "Unknown"sv,
    "English"sv,
    "Chinese"sv,
    "ChineseSimplified"sv,
    "ChineseTraditional"sv,
    "Japanese"sv,
    "Korean"sv,
    "French"sv,
    "German"sv,
    "Spanish"sv,
    "Portuguese"sv,
    "Italian"sv,
    "Russian"sv,
    "Thai"sv,
    "Vietnamese"sv,
    "Indonesian"sv,
    "Arabic"sv,
    "Turkish"sv,
};

// Catches a missing or extra name, but not two swapped ones, and relies on Turkish staying the
// last enumerator.
static_assert(kNames.size() == static_cast<std::size_t>(SystemLanguage::Turkish) + 1);

// The script decides between the two written forms, else the region; with
// neither the locale only says "Chinese".
SystemLanguage ChineseVariant(std::string_view rest) {
    std::string tail = ToLowerInvariant(rest);
    if (tail.empty()) return SystemLanguage::Chinese;
    // Scripts are tested before regions, so "Hans_HK" is Simplified although Hong Kong alone means
    // Traditional.
    if (tail.find("hans") != std::string::npos) return SystemLanguage::ChineseSimplified;
    if (tail.find("hant") != std::string::npos) return SystemLanguage::ChineseTraditional;
    for (std::string_view region : {"tw", "hk", "mo"})
        if (tail.find(region) != std::string::npos) return SystemLanguage::ChineseTraditional;
    // Any other tail ends here, such as "cn" or "sg".
    return SystemLanguage::ChineseSimplified;
}

}  // namespace

std::string_view ToString(SystemLanguage language) {
    auto index = static_cast<std::size_t>(language);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // "language[_territory][.codeset][@modifier]"
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The codeset is already gone, so "C.UTF-8" counts as "C" too.
    if (locale == "C" || locale == "POSIX") return SystemLanguage::English;
    // Both separators are accepted: "zh_Hant_TW" splits into "zh" and "Hant_TW", and "pt-BR" into
    // "pt" and "BR".
    auto split = locale.find_first_of("_-");
    std::string language = ToLowerInvariant(locale.substr(0, split));
    std::string_view rest = split == std::string_view::npos ? std::string_view{} : locale.substr(split + 1);
    if (language == "zh") return ChineseVariant(rest);
    for (const auto& c : kCodes)
        if (language == c.code) return c.language;
    return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable settles it even if its language is unknown: LC_ALL=C with
        // LANG=fr_FR gives English.
        if (value && *value) return SystemLanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

}  // namespace resident::host

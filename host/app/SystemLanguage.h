#pragma once

#include <string_view>

namespace resident::host {

// The language of the user's system, as far as the layers above distinguish it.
enum class SystemLanguage {
    Unknown,
    English,
    Chinese,  // no script or region given
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Portuguese,
    Italian,
    Russian,
    Thai,
    Vietnamese,
    Indonesian,
    Arabic,
    Turkish,
};

std::string_view ToString(SystemLanguage language);

// Reads a POSIX locale name such as "zh_CN.UTF-8", "pt_BR", "zh_Hant_TW" or "C".
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// The language of the first non-empty of LC_ALL, LC_MESSAGES and LANG, which
// is the order the C library itself consults them for messages.
SystemLanguage SystemLanguageFromEnvironment();

}  // namespace resident::host

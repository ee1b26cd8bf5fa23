#pragma once

#include <string>
#include <string_view>

namespace resident {

// The one lookup for every text the resident layer shows: the Chinese source
// text is the term.
class LocalLocalizeTool {
public:
    // The translation in the current language, with "\n" and "\t" escapes
    // turned into line breaks and tabs. A missing translation warns and gives
    // only the term's placeholders ("{0}{1}"), so formatting still works and
    // the source text never shows.
    static std::string GetLocalTranslate(std::string_view term);
};

}  // namespace resident

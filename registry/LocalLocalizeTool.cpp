#include "registry/LocalLocalizeTool.h"

#include <array>

#include "host/localization/Localization.h"
#include "host/log/Log.h"
#include "host/text/Strings.h"

namespace resident {

namespace {

// Translations carry line breaks and tabs as the two-character escapes.
std::string Unescape(std::string_view text) {
    return host::Replace(host::Replace(text, "\\n", "\n"), "\\t", "\t");
}

// The placeholders {0}..{n-1} when the term has all of them, longest first.
std::string Skeleton(std::string_view term) {
    constexpr std::array<std::string_view, 4> kSkeletons{"{0}{1}{2}{3}", "{0}{1}{2}", "{0}{1}", "{0}"};
    constexpr std::array<std::string_view, 4> kItems{"{0}", "{1}", "{2}", "{3}"};
    for (std::size_t count = 4; count > 0; --count) {
        bool all = true;
        for (std::size_t i = 0; i < count && all; ++i) all = host::Contains(term, kItems[i]);
        if (all) return std::string(kSkeletons[4 - count]);
    }
    return "";
}

}  // namespace

std::string LocalLocalizeTool::GetLocalTranslate(std::string_view term) {
    if (term.empty()) return "";
    std::string translation = host::Localization::GetTranslation(term);
    if (!translation.empty()) return Unescape(translation);
    host::Log::Warning(std::string("缺少翻译---").append(term));
    return Skeleton(term);
}

}  // namespace resident

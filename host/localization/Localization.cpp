/*
 * Looks terms up in per-language tables read from the application's packaged files, and reorders
 * the text for languages written right to left. GetTranslation takes the current language from the
 * engine's state, gets its table through Table, which loads it on a miss, and hands the text to
 * FixRightToLeft where needed. State() drops tables and codes read under an earlier configuration,
 * so a reference into them holds only until the configuration changes. A missing or malformed file
 * counts as an empty table, so its terms come back empty.
 */
#include "host/localization/Localization.h"

#include <map>
#include <vector>

#include "host/Errors.h"
#include "host/app/Application.h"
#include "host/json/JsonDocument.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/text/Utf8.h"

namespace resident::host {
namespace {

using Terms = std::map<std::string, std::string, std::less<>>;

struct LocalizationState final : EngineService {
    explicit LocalizationState(Engine&) {}
    std::string current;
    std::optional<std::string> deviceOverride;
    // Terms of each language loaded so far; a language without a readable table maps nothing.
    std::map<std::string, Terms, std::less<>> tables;
    // Language name of each code, from the language list; read once.
    std::optional<Terms> codes;
    // The application configuration the tables and codes were read under.
    std::uint64_t readUnder = 0;
};

// The state with the tables of the current application folder: what was read
// from an earlier one is dropped.
LocalizationState& State() {
    auto& state = Engine::Current().Service<LocalizationState>();
    const std::uint64_t configuration = Application::configuration();
    // Checked on each access, so a new configuration takes effect at the next lookup. The chosen
    // language and the device override are left alone.
    if (state.readUnder != configuration) {
        state.tables.clear();
        state.codes.reset();
        state.readUnder = configuration;
    }
    return state;
}

Terms LoadTable(std::string_view language) {
    Terms terms;
    std::string path = std::string(Localization::kTableFolder).append(language).append(".json");
    auto text = Application::ReadPackagedFile(path);
    // A missing file gives an empty table without a log line; malformed data is logged below.
    if (!text) return terms;
    try {
        const json::Document table(*text, path);
        // A term whose translation is not text has none.
        for (const auto& [term, translation] : table->Members())
            if (translation.value().is_string()) terms.emplace(term, translation.As<std::string>());
    } catch (const InvalidDataError& e) {
        Log::Error(std::string("[Localization] unreadable ") + e.what());
    }
    return terms;
}

const Terms& Codes() {
    auto& codes = State().codes;
    if (codes) return *codes;
    // Filled in before reading, so a missing or malformed list counts as read and is not tried
    // again under this configuration.
    codes.emplace();
    auto text = Application::ReadPackagedFile(Localization::kLanguageList);
    if (!text) return *codes;
    try {
        const json::Document list(*text, Localization::kLanguageList);
        // Entries lacking either key are skipped, and of two entries with the same code the first
        // one wins.
        for (const auto& entry : list->Items())
            if (entry.Has("Name") && entry.Has("Code"))
                codes->emplace(entry.Get<std::string>("Code"), entry.Get<std::string>("Name"));
    } catch (const InvalidDataError& e) {
        Log::Error(std::string("[Localization] unreadable ") + e.what());
    }
    return *codes;
}

// Inserting into a std::map moves no existing node, so tables handed out earlier stay valid when
// another language is loaded.
const Terms& Table(std::string_view language) {
    auto& tables = State().tables;
    auto it = tables.find(language);
    if (it == tables.end()) it = tables.emplace(std::string(language), LoadTable(language)).first;
    return it->second;
}

std::string_view NameOf(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Chinese:
            return "Chinese";
        case SystemLanguage::ChineseSimplified:
            return "Chinese (Simplified)";
        case SystemLanguage::ChineseTraditional:
            return "Chinese (Traditional)";
        case SystemLanguage::Unknown:
            return "English";
        default:
            return ToString(language);
    }
}

// Accepts ASCII digits and the two Arabic-Indic ranges, which are also read left to right inside
// right-to-left text.
bool IsDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9);
}

// Length of the token at `at` that keeps its order: a number (digits with
// inner '.', ',' or ':') or a "{...}" parameter; 0 when none starts there.
std::size_t KeptToken(const std::u32string& text, std::size_t at) {
    if (text[at] == U'{') {
        // A brace that is never closed gives 0, so it is treated as a plain character.
        auto close = text.find(U'}', at);
        return close == std::u32string::npos ? 0 : close - at + 1;
    }
    if (!IsDigit(text[at])) return 0;
    std::size_t end = at + 1;
    while (end < text.size()) {
        if (IsDigit(text[end])) {
            // A separator counts only between digits: "3.5." gives length 3, leaving the final dot
            // outside, while "12:30" gives 5.
            ++end;
        } else if ((text[end] == U'.' || text[end] == U',' || text[end] == U':') && end + 1 < text.size() &&
                   IsDigit(text[end + 1])) {
            end += 2;
        } else {
            break;
        }
    }
    return end - at;
}

}  // namespace

// The code match is exact and case-sensitive. A name that matches no code is stored as given, even
// when no table exists for it; lookups then return empty text.
void Localization::SetCurrentLanguage(std::string_view languageName) {
    const auto& codes = Codes();
    auto byCode = codes.find(languageName);
    State().current = byCode == codes.end() ? std::string(languageName) : byCode->second;
}

const std::string& Localization::CurrentLanguage() {
    return State().current;
}

std::string Localization::DeviceLanguage() {
    const auto& state = State();
    if (state.deviceOverride) return *state.deviceOverride;
    return std::string(NameOf(Application::systemLanguage()));
}

void Localization::SetDeviceLanguage(std::optional<std::string> languageName) {
    State().deviceOverride = std::move(languageName);
}

// An unset language, an unreadable table and an unknown term all give "", so callers cannot tell
// them apart. The table keeps the text in reading order; the reversal is done on the returned copy
// at each call.
std::string Localization::GetTranslation(std::string_view term) {
    const std::string& language = State().current;
    if (language.empty()) return "";
    const auto& table = Table(language);
    auto it = table.find(term);
    if (it == table.end()) return "";
    return IsRightToLeft(language) ? FixRightToLeft(it->second) : it->second;
}

// Compares whole English names with exact case, so a code such as "ar" is not recognised.
bool Localization::IsRightToLeft(std::string_view languageName) {
    return languageName == "Arabic" || languageName == "Hebrew" || languageName == "Persian" || languageName == "Urdu";
}

// Cuts the text into tokens of one code point or one kept run, then writes the tokens from last to
// first. "ab {0} 12" becomes "12 {0} ba".
std::string Localization::FixRightToLeft(std::string_view text) {
    std::u32string points;
    for (char32_t c : Utf8CodePoints(text)) points.push_back(c);
    // Tokens are laid down in reverse order; kept tokens keep their own order.
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    for (std::size_t i = 0; i < points.size();) {
        std::size_t kept = KeptToken(points, i);
        std::size_t length = kept ? kept : 1;
        tokens.emplace_back(i, length);
        i += length;
    }
    std::string out;
    out.reserve(text.size());
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        for (std::size_t i = it->first; i < it->first + it->second; ++i) AppendUtf8(out, points[i]);
    return out;
}

}  // namespace resident::host

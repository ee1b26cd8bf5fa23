#include "host/localization/CultureInfo.h"

#include <cstdlib>
#include <optional>

#include "host/scene/Engine.h"
#include "host/text/IgnoreCase.h"

namespace resident::host {
namespace {

struct CultureState final : EngineService {
    explicit CultureState(Engine&) {}
    std::optional<std::string> culture;
    std::optional<std::string> uiCulture;
};

CultureState& State() {
    return Engine::Current().Service<CultureState>();
}

std::string EnvironmentCulture() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return CultureInfo::FromLocale(value);
    }
    return "";
}

}  // namespace

std::string CultureInfo::FromLocale(std::string_view locale) {
    // "language[_territory][.codeset][@modifier]"
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "";
    std::string name;
    auto split = locale.find_first_of("_-");
    for (char c : locale.substr(0, split)) name.push_back(ToLowerAscii(c));
    if (split == std::string_view::npos) return name;
    name.push_back('-');
    // A script ("zh_Hant_TW") keeps its title case; the territory is upper case.
    std::string_view rest = locale.substr(split + 1);
    std::string tail;
    bool first = true;
    std::size_t start = 0;
    while (start <= rest.size()) {
        auto end = rest.find_first_of("_-", start);
        std::string_view part = rest.substr(start, end == std::string_view::npos ? rest.size() - start : end - start);
        if (!first) tail.push_back('-');
        for (std::size_t i = 0; i < part.size(); ++i)
            tail.push_back(part.size() == 4 ? (i == 0 ? ToUpperAscii(part[i]) : ToLowerAscii(part[i]))
                                            : ToUpperAscii(part[i]));
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return name + tail;
}

std::string CultureInfo::CurrentCulture() {
    const auto& state = State();
    return state.culture ? *state.culture : EnvironmentCulture();
}

std::string CultureInfo::CurrentUICulture() {
    const auto& state = State();
    return state.uiCulture ? *state.uiCulture : EnvironmentCulture();
}

void CultureInfo::SetDefaultThreadCurrentCulture(std::string_view name) {
    State().culture = std::string(name);
}

void CultureInfo::SetDefaultThreadCurrentUICulture(std::string_view name) {
    State().uiCulture = std::string(name);
}

}  // namespace resident::host

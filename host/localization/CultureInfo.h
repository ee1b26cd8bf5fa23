#pragma once

#include <string>
#include <string_view>

namespace resident::host {

// The process culture by name ("zh-CN", "en-US"), kept by the running engine.
// Until something sets it, it comes from the locale of the environment (LC_ALL, LC_MESSAGES, LANG:
// "zh_CN.UTF-8" reads as "zh-CN"; "C" and "POSIX" as the invariant culture "").
class CultureInfo {
public:
    static std::string CurrentCulture();
    static std::string CurrentUICulture();
    // The process-wide default culture and default UI culture.
    static void SetDefaultThreadCurrentCulture(std::string_view name);
    static void SetDefaultThreadCurrentUICulture(std::string_view name);

    // "language-REGION" from a POSIX locale name.
    static std::string FromLocale(std::string_view locale);
};

}  // namespace resident::host

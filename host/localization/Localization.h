#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace resident::host {

// The localization package: the current language by name ("English",
// "Chinese (Simplified)", ...), the device's language, and the translation of
// terms from tables shipped in the application folder, one JSON object per
// language at "Localization/<language name>.json" mapping each term to its
// text. Tables are read on first use of a language and kept until the
// application is configured again. The state belongs to the running engine.
//
// "Localization/Languages.json" lists the languages the application knows,
// each by name and code ([{"Name": "Chinese (Simplified)", "Code":
// "Simplified"}, ...]); a language can be chosen by either.
class Localization {
public:
    static constexpr std::string_view kTableFolder = "Localization/";

    static constexpr std::string_view kLanguageList = "Localization/Languages.json";

    // Takes a language name or code; a code selects the language of that code.
    static void SetCurrentLanguage(std::string_view languageName);
    // Empty until a language was set.
    static const std::string& CurrentLanguage();

    // The device's language by name, from the system language of the
    // application (the environment's locale unless configured), or the name
    // given to SetDeviceLanguage.
    static std::string DeviceLanguage();
    // Overrides the device language; nullopt goes back to the system's.
    static void SetDeviceLanguage(std::optional<std::string> languageName);

    // The term's text in the current language, empty when the table has none.
    // Right-to-left languages come back fixed up for left-to-right drawing,
    // with numbers and "{n}" parameters left in reading order. Parameters are
    // not applied.
    static std::string GetTranslation(std::string_view term);

    static bool IsRightToLeft(std::string_view languageName);
    // Reverses the text by code point for a left-to-right renderer, keeping
    // runs of digits (with their separators) and "{...}" parameters as they are.
    static std::string FixRightToLeft(std::string_view text);
};

}  // namespace resident::host

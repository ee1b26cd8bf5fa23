#include "player/PlayerLanguage.h"

#include <stdexcept>

#include "host/app/Application.h"
#include "host/localization/Localization.h"
#include "startup/GameMgr.h"

namespace resident::player {

bool ChooseLanguage(const std::string& language, std::string& error) {
    // The localization package resolves a code to its name.
    host::Localization::SetCurrentLanguage(language);
    const std::string name = host::Localization::CurrentLanguage();
    const std::string table = std::string(host::Localization::kTableFolder) + name + ".json";
    if (name.empty() || !host::Application::ReadPackagedFile(table)) {
        error = "no term table " + table + " in the application folder for --language '" + language + "'";
        return false;
    }
    // What is stored is a code, shared with the main logic's settings; a
    // language the controller has no code for is stored by its name, which
    // the localization package reads as well.
    std::string code = name;
    try {
        code = GameMgr::LanguageNameToCode(name);
    } catch (const std::out_of_range&) {
    }
    GameMgr::SaveStoreLanguageCode(code);
    return true;
}

}  // namespace resident::player

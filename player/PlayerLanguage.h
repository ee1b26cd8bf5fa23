#pragma once

#include <string>

namespace resident::player {

// Makes `language` (a name or code of the application's language list) the
// player's stored choice, as the game's settings would, so the consent screen
// and the controller speak it from the first scene on. False, with `error`
// naming the term table looked for, when the application folder has none.
bool ChooseLanguage(const std::string& language, std::string& error);

}  // namespace resident::player

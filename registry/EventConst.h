/*
 * Defines the event names as compile-time views of string literals, which last for the whole
 * program, so a key can be stored or passed on without a copy.
 */
#pragma once

#include <string_view>

namespace resident {

// Event keys shared with the main logic; each value is the member's own name.
struct EventConst {
    // The text is the contract with the main logic: renaming a member leaves events working, while
    // changing its value breaks any listener that spells the old one.
    static constexpr std::string_view TapDownBlank = "TapDownBlank";
    static constexpr std::string_view TapUpBlank = "TapUpBlank";
    static constexpr std::string_view ChangLa = "ChangLa";
    static constexpr std::string_view OnMapSelectViewFadeOut = "OnMapSelectViewFadeOut";
    static constexpr std::string_view FinishLogin = "FinishLogin";
    static constexpr std::string_view PlayerLvup = "PlayerLvup";
    static constexpr std::string_view FightEnd = "FightEnd";
    static constexpr std::string_view AdventureWin = "AdventureWin";
    static constexpr std::string_view GameQuit = "GameQuit";
    static constexpr std::string_view GameStop = "GameStop";
    static constexpr std::string_view GameResume = "GameResume";
    static constexpr std::string_view MainSceneDestroy = "MainSceneDestroy";
};

}  // namespace resident

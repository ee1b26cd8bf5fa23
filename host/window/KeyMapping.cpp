/*
 * Translates SDL key codes in stages: letters and digits pass through unchanged, function keys
 * shift by offset, and a switch handles the rest, folding some keys together.
 */
#include "host/window/KeyMapping.h"

#include <SDL2/SDL_keycode.h>

namespace resident::host {

KeyCode KeyFromSdl(int sdlKey) {
    // SDL names printable keys by their (lower-case) character, as KeyCode does.
    if ((sdlKey >= SDLK_a && sdlKey <= SDLK_z) || (sdlKey >= SDLK_0 && sdlKey <= SDLK_9))
        return static_cast<KeyCode>(sdlKey);
    // Relies on F1 to F12 being consecutive in both enumerations: SDLK_F5 is 4 past SDLK_F1, so it
    // becomes KeyCode::F1 + 4.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    switch (sdlKey) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        // The Android back button acts as Escape.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        default:
            return KeyCode::None;
    }
}

}  // namespace resident::host

#pragma once

#include <SDL2/SDL.h>

#include "host/window/Window.h"

namespace resident::host::test {

// Queues what the display would send for the left mouse button or the pointer, in window coordinates.
inline void PushMouse(Uint32 type, const Window& window, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window.id();
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = window.id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// Queues the close request a window manager sends.
inline void PushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace resident::host::test

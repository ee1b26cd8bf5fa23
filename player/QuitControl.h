#pragma once

#include "host/scene/Engine.h"

namespace resident::player {

// Ends a running player the ways a person expects: q or Esc in the window,
// the window's close button (the window asks the engine itself), Ctrl-C and
// SIGTERM. The game keeps the keys it owns: typing into a focused text field,
// and Esc where it is the platform's back key. A second Ctrl-C ends the process
// at once, for a frame that never finishes.
class QuitControl {
public:
    explicit QuitControl(host::Engine& engine);
    ~QuitControl();
    QuitControl(const QuitControl&) = delete;
    QuitControl& operator=(const QuitControl&) = delete;

    // The signal that asked the player to stop (SIGINT, SIGTERM), 0 for none.
    int signal() const;

private:
    void Frame();

    host::Engine& engine_;
    host::Engine::HookId hook_ = 0;
};

}  // namespace resident::player

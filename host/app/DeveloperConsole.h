#pragma once

namespace resident::host {

// Whether the in-game developer console (the on-screen log of errors) shows.
// Builds for development switch it on; players never see it by default, and
// every engine starts with it hidden.
class DeveloperConsole {
public:
    static bool visible();
    static void setVisible(bool visible);
};

}  // namespace resident::host

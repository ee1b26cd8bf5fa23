namespace resident {

#pragma once

namespace host {

// Whether the in-game developer console (the on-screen log of errors) shows.
// Builds for development switch it on; players never see it by default.
class DeveloperConsole {
public:
    static bool visible();
    static void setVisible(bool visible);
};

}  // namespace host

}  // namespace resident

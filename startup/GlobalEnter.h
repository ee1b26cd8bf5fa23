#pragma once

namespace resident {

// The start-up hook that runs once per process before the first scene: the
// world-bending shader globals get their hook values, and the resident
// component types are registered so that scenes and templates can name them.
class GlobalEnter {
public:
    static void Load();
    // The resident layer's component types that scenes and templates use.
    static void RegisterTypes();
};

}  // namespace resident

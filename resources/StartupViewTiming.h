#pragma once

#include <string_view>

namespace resident {

// Names of the main views, and timing hooks the game logic may call; the
// hooks record nothing here.
class StartupViewTiming {
public:
    static constexpr float Now = 0;
    static bool IsMainView(std::string_view resource) { return resource == "MainView" || resource == "MainView_async"; }
    static void BeginLogin() {}
    static void SampleMemory() {}
    static void CompleteLogin() {}
    static void Log(std::string_view, std::string_view, float, std::string_view) {}
};

}  // namespace resident

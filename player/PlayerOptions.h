#pragma once

#include <optional>
#include <string>
#include <vector>

namespace resident::player {

struct PlayerOptions {
    std::string scene;  // name or build index; empty = the first built-in scene
    std::string platform = "linux";
    std::string dataDir;  // empty = ~/.local/share/resident (or $XDG_DATA_HOME)
    std::string appDir;   // empty = the "app" folder beside the executable or in the source tree
    int frames = -1;      // negative = until quit
    bool uncapped = false;
    bool yes = false;
    bool help = false;
    std::string floatingTextPng;  // render a burst of combat text to this PNG and exit
};

// Parses the command line; on a bad argument returns nothing and fills `error`.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error);
const char* PlayerUsage();

}  // namespace resident::player

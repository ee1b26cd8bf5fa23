#pragma once

#include <optional>
#include <string>
#include <vector>

namespace resident::player {

struct PlayerOptions {
    std::string scene;  // name or build index; empty = the first built-in scene
    std::string platform = "linux";
    std::string dataDir;  // empty = ~/.local/share/resident (or $XDG_DATA_HOME)
    std::string appDir;   // empty = the demo's application folder, else the "app" folder beside the player
    int frames = -1;      // negative = until quit
    bool uncapped = false;
    bool yes = false;
    bool help = false;
    std::string floatingTextPng;  // render a burst of combat text to this PNG and exit
    std::string cdn;              // content server address; empty = the embedded loopback server
    std::string cdnDir;           // folder the embedded server serves; empty = the demo's CDN folder
    std::string editorMainLogic;  // a local main-logic build to load unsigned (implies --platform editor)
};

// Parses the command line; on a bad argument returns nothing and fills `error`.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error);
// Built from the same table the parser reads.
std::string PlayerUsage();

}  // namespace resident::player

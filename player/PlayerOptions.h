#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resident::player {

struct PlayerOptions {
    std::string scene;  // name or build index; empty = the first built-in scene
    std::string platform = "linux";
    std::string dataDir;  // empty = ~/.local/share/resident (or $XDG_DATA_HOME)
    std::string appDir;   // empty = share/resident/app beside an installed player, else the demo's
    int frames = -1;      // negative = until quit
    bool uncapped = false;
    bool yes = false;
    bool headless = false;
    int screenshotEvery = 0;  // frames between PNG frames; 0 = none
    std::string screenshotDir;
    bool help = false;
    std::string floatingTextPng;  // render a burst of combat text to this PNG and exit
    std::string cdn;              // content server address; empty = the embedded loopback server
    std::string cdnDir;           // folder the embedded server serves; empty = the demo's CDN folder
    std::string editorMainLogic;  // a local main-logic build to load unsigned (implies --platform editor)
    int width = 0;                // the screen: the window's first size, or the offscreen frames';
    int height = 0;               // 0 = the player's default
    std::string language;       // name or code of Localization/Languages.json; empty = the stored choice or the area's
    std::string progressTrace;  // every start-up progress post goes to this file as it arrives
    int firstFrameFd = -1;      // where the moment the first frame was drawn goes; negative = nowhere
};

// One command-line option: the parser and --help both read the table.
struct PlayerOption {
    std::string_view name;
    std::string_view alias;   // "" for none
    std::string_view values;  // the value names shown by --help ("N DIR"); "" for a switch
    std::string help;         // may hold line breaks
    // Stores the option's values (as many as `values` names); false with `error` when they do not fit.
    std::function<bool(PlayerOptions&, std::span<const std::string>, std::string& error)> apply;

    std::size_t valueCount() const;
};

const std::vector<PlayerOption>& PlayerOptionTable();

// Parses the command line; on a bad argument returns nothing and fills `error`.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error);
std::string PlayerUsage();

}  // namespace resident::player

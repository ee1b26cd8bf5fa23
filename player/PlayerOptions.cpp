#include "player/PlayerOptions.h"

#include <charconv>

namespace resident::player {

const char* PlayerUsage() {
    return "usage: resident-player [options]\n"
           "\n"
           "Runs the resident layer's frame loop on a built-in scene.\n"
           "\n"
           "options:\n"
           "  --scene NAME|INDEX   built-in scene to boot (default: the first one)\n"
           "  --platform NAME      platform to run as: android, ios, windows, webgl, editor, linux\n"
           "                       (default: linux)\n"
           "  --data-dir DIR       folder for stored preferences and downloads\n"
           "                       (default: $XDG_DATA_HOME/resident or ~/.local/share/resident)\n"
           "  --app-dir DIR        the packaged application folder (default: beside the player)\n"
           "  --frames N           stop after N frames (default: run until quit)\n"
           "  --uncapped           do not pace frames to the target frame rate\n"
           "  --yes                confirm every message box\n"
           "  --render-floating-text PNG\n"
           "                       draw a burst of floating combat text offscreen, write it\n"
           "                       to PNG and exit (needs OpenGL 4.5; llvmpipe will do)\n"
           "  --help               show this text\n";
}

std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error) {
    PlayerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--uncapped") {
            o.uncapped = true;
        } else if (a == "--yes" || a == "-y") {
            o.yes = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--platform") {
            if (!value(o.platform)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--render-floating-text") {
            if (!value(o.floatingTextPng)) return std::nullopt;
        } else if (a == "--app-dir") {
            if (!value(o.appDir)) return std::nullopt;
        } else if (a == "--frames") {
            std::string text;
            if (!value(text)) return std::nullopt;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), o.frames);
            if (ec != std::errc() || end != text.data() + text.size() || o.frames < 0) {
                error = "--frames needs a non-negative whole number, got '" + text + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace resident::player

#include "player/PlayerOptions.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace resident::player {

namespace {

// One option: its spellings, its value's name (none for a switch), its help
// text, and how it lands in the options.
struct Option {
    std::vector<std::string_view> names;
    std::string_view value;
    std::string_view help;
    std::function<bool(PlayerOptions&, const std::string& value, std::string& error)> apply;
};

bool SetFrames(PlayerOptions& o, const std::string& text, std::string& error) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), o.frames);
    if (ec == std::errc() && end == text.data() + text.size() && o.frames >= 0) return true;
    error = "--frames needs a non-negative whole number, got '" + text + "'";
    return false;
}

template <auto Member>
bool Set(PlayerOptions& o, const std::string& value, std::string&) {
    o.*Member = value;
    return true;
}

template <auto Member>
bool Switch(PlayerOptions& o, const std::string&, std::string&) {
    o.*Member = true;
    return true;
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options{
        {{"--scene"}, "NAME|INDEX", "built-in scene to boot (default: the first one)", Set<&PlayerOptions::scene>},
        {{"--platform"},
         "NAME",
         "platform to run as: android, ios, windows, webgl, editor, linux (default: linux)",
         Set<&PlayerOptions::platform>},
        {{"--data-dir"},
         "DIR",
         "folder for stored preferences and downloads (default: $XDG_DATA_HOME/resident or ~/.local/share/resident)",
         Set<&PlayerOptions::dataDir>},
        {{"--app-dir"},
         "DIR",
         "the packaged application folder (default: the demo's, else beside the player)",
         Set<&PlayerOptions::appDir>},
        {{"--cdn"},
         "URL",
         "content server to use instead of the embedded loopback server (nginx, a real CDN)",
         Set<&PlayerOptions::cdn>},
        {{"--cdn-dir"},
         "DIR",
         "folder the embedded content server serves (default: the demo's CDN folder)",
         Set<&PlayerOptions::cdnDir>},
        {{"--editor-main-logic"},
         "PATH",
         "load this local main-logic build (a module file or its build folder) unsigned, as the editor does; "
         "implies --platform editor",
         Set<&PlayerOptions::editorMainLogic>},
        {{"--frames"}, "N", "stop after N frames (default: run until quit)", SetFrames},
        {{"--uncapped"}, "", "do not pace frames to the target frame rate", Switch<&PlayerOptions::uncapped>},
        {{"--yes", "-y"}, "", "confirm every message box", Switch<&PlayerOptions::yes>},
        {{"--render-floating-text"},
         "PNG",
         "draw a burst of floating combat text offscreen, write it to PNG and exit (needs OpenGL 4.5; llvmpipe will "
         "do)",
         Set<&PlayerOptions::floatingTextPng>},
        {{"--help", "-h"}, "", "show this text", Switch<&PlayerOptions::help>},
    };
    return options;
}

const Option* Find(std::string_view name) {
    for (const auto& option : Options())
        for (auto spelling : option.names)
            if (spelling == name) return &option;
    return nullptr;
}

}  // namespace

std::string PlayerUsage() {
    std::string text =
        "usage: resident-player [options]\n\n"
        "Boots the resident layer on a built-in scene of the application folder and runs the frame loop.\n"
        "Content comes from an embedded loopback server over the demo's CDN folder unless --cdn says otherwise.\n\n"
        "options:\n";
    for (const auto& option : Options()) {
        std::string head = "  " + std::string(option.names.front());
        if (!option.value.empty()) head += " " + std::string(option.value);
        text += head + "\n      " + std::string(option.help) + "\n";
    }
    return text;
}

std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error) {
    PlayerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Option* option = Find(args[i]);
        if (!option) {
            error = "unknown option '" + args[i] + "' (see --help)";
            return std::nullopt;
        }
        std::string value;
        if (!option->value.empty()) {
            if (i + 1 >= args.size()) {
                error = args[i] + " needs a value (see --help)";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (!option->apply(o, value, error)) return std::nullopt;
    }
    if (!o.editorMainLogic.empty()) o.platform = "editor";
    return o;
}

}  // namespace resident::player

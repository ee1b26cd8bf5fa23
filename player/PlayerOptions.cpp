/*
 * Turns the command line into a PlayerOptions and prints the matching usage text, both driven by
 * one table of options. Each entry carries its names, the names of its values, its help and a
 * function that stores the values. The parser looks an argument up, takes as many following
 * arguments as the entry names, and passes them to that function, which may reject them with an
 * error. A new option therefore needs only a field and a table entry to be parsed and listed by
 * --help.
 */
#include "player/PlayerOptions.h"

#include <algorithm>
#include <charconv>

#include "host/app/RuntimePlatform.h"

namespace resident::player {

namespace {

// Accepts only text that is a number from end to end: "12x", "" and "+5" fail, and so does a value
// too large for int. `out` is written before the minimum is checked, so "-5" against a minimum of
// 0 returns false but leaves -5 behind; callers must drop the target on failure, as the parser
// does with its whole options object.
bool WholeNumber(const std::string& text, int minimum, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= minimum;
}

constexpr int kMinSide = 64;
constexpr int kMaxSide = 8192;

// "1280x720": two whole numbers a screen can have.
bool ScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x', so "1280x720x3" leaves "720x3" as the height, which WholeNumber
    // rejects.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // Parsed into locals so that width and height change together or not at all.
    int w = 0, h = 0;
    if (!WholeNumber(text.substr(0, x), kMinSide, w) || !WholeNumber(text.substr(x + 1), kMinSide, h)) return false;
    if (w > kMaxSide || h > kMaxSide) return false;
    width = w;
    height = h;
    return true;
}

// An entry without values: the parser passes an empty span, and naming the option sets the field
// to true.
PlayerOption Switch(std::string_view name, std::string_view alias, std::string help, bool PlayerOptions::*field) {
    return {name, alias, "", help, [field](PlayerOptions& o, std::span<const std::string>, std::string&) {
                o.*field = true;
                return true;
            }};
}

// An entry with one value stored as it stands. `value` must hold no space, since valueCount would
// count a second value; v[0] exists because the parser checks the count before it calls apply.
PlayerOption Text(std::string_view name, std::string_view value, std::string help, std::string PlayerOptions::*field) {
    return {name, "", value, help, [field](PlayerOptions& o, std::span<const std::string> v, std::string&) {
                o.*field = v[0];
                return true;
            }};
}

// The order here is the order --help prints. Names, aliases and value names are string views, so
// they must point at text that outlives the table, as literals do.
std::vector<PlayerOption> MakeTable() {
    return {
        Text("--scene", "NAME|INDEX", "built-in scene to boot (default: the first one)", &PlayerOptions::scene),
        // The names come from the parser's own table, so --help cannot leave one out.
        Text("--platform", "NAME", "platform to run as (default: linux):\n" + host::PlatformChoices(),
             &PlayerOptions::platform),
        Text("--data-dir", "DIR",
             "folder for stored preferences and downloads\n(default: $XDG_DATA_HOME/resident or "
             "~/.local/share/resident)",
             &PlayerOptions::dataDir),
        {"--app", "--app-dir", "DIR",
         "the packaged application folder (default: share/resident/app\nbeside an installed player, else the "
         "demo's in the build tree)",
         [](PlayerOptions& o, std::span<const std::string> v, std::string&) {
             o.appDir = v[0];
             return true;
         }},
        Text("--cdn", "URL", "content server to use instead of the embedded loopback server (nginx, a real CDN)",
             &PlayerOptions::cdn),
        Text("--cdn-dir", "DIR", "folder the embedded content server serves (default: the demo's CDN folder)",
             &PlayerOptions::cdnDir),
        Text("--editor-main-logic", "PATH",
             "load this local main-logic build (a module file or its build folder)\nunsigned, as the editor "
             "does; implies --platform editor",
             &PlayerOptions::editorMainLogic),
        {"--frames", "", "N", "stop after N frames (default: run until quit)",
         [](PlayerOptions& o, std::span<const std::string> v, std::string& error) {
             // Zero is accepted as a frame count; the negative default, which means run until
             // quit, cannot be given on the command line.
             if (WholeNumber(v[0], 0, o.frames)) return true;
             error = "--frames needs a non-negative whole number, got '" + v[0] + "'";
             return false;
         }},
        Switch("--uncapped", "", "do not pace frames to the target frame rate", &PlayerOptions::uncapped),
        Switch("--headless", "",
               "draw offscreen even where a display exists, with the login screen\nand its questions in the "
               "terminal (the default without a display)",
               &PlayerOptions::headless),
        {"--size", "", "WxH",
         "the screen in pixels: the window's first size, or the offscreen\nframes' (default: 1280x720; a phone: "
         "2400x1080 or 1080x2400)",
         [](PlayerOptions& o, std::span<const std::string> v, std::string& error) {
             if (ScreenSize(v[0], o.width, o.height)) return true;
             error = "--size needs WIDTHxHEIGHT, each from " + std::to_string(kMinSide) + " to " +
                     std::to_string(kMaxSide) + " pixels, got '" + v[0] + "'";
             return false;
         }},
        Text("--language", "NAME",
             "speak this language (a name or code of Localization/Languages.json,\n\"English\" say), kept as the "
             "player's choice in the data folder",
             &PlayerOptions::language),
        Switch("--yes", "-y", "confirm every message box", &PlayerOptions::yes),
        {"--screenshot-every", "", "N DIR", "write every Nth frame as a PNG into DIR",
         [](PlayerOptions& o, std::span<const std::string> v, std::string& error) {
             // The minimum is 1 because 0 in this field means no screenshots.
             if (!WholeNumber(v[0], 1, o.screenshotEvery)) {
                 error = "--screenshot-every needs a whole number of frames above 0, got '" + v[0] + "'";
                 return false;
             }
             // "N DIR" names two values, so v[1] is present.
             o.screenshotDir = v[1];
             return true;
         }},
        Text("--trace-progress", "FILE",
             "write every start-up progress post to FILE as it arrives\n(seconds, stage, progress, bar, text; "
             "tab-separated)",
             &PlayerOptions::progressTrace),
        {"--report-first-frame", "", "FD",
         "once the first frame is drawn, write the monotonic clock's\nnanoseconds to the open file descriptor FD "
         "and close it\n(for start-up measurements)",
         [](PlayerOptions& o, std::span<const std::string> v, std::string& error) {
             // Negative numbers are refused because the field uses them for "no report". Whether
             // the descriptor is open is not checked here.
             if (WholeNumber(v[0], 0, o.firstFrameFd)) return true;
             error = "--report-first-frame needs an open file descriptor's number, got '" + v[0] + "'";
             return false;
         }},
        Text("--render-floating-text", "PNG",
             "draw a burst of floating combat text offscreen, write it\nto PNG and exit (needs OpenGL 4.5; "
             "llvmpipe will do)",
             &PlayerOptions::floatingTextPng),
        Switch("--help", "-h", "show this text", &PlayerOptions::help),
    };
}

// Matches the whole argument, so "--frames=5" is unknown and the value has to be an argument of
// its own. The pointer stays valid because the table is static and constant.
const PlayerOption* Find(std::string_view argument) {
    const auto& table = PlayerOptionTable();
    auto it = std::find_if(table.begin(), table.end(), [argument](const PlayerOption& o) {
        // Without the empty check, an empty argument would match the first option that has no
        // alias.
        return o.name == argument || (!o.alias.empty() && o.alias == argument);
    });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

// Value names are separated by single spaces, so counting spaces gives the number: "N DIR" has one
// and yields 2, "WxH" has none and yields 1. Help text and parsing thus agree on how many
// arguments an option takes.
std::size_t PlayerOption::valueCount() const {
    if (values.empty()) return 0;
    return static_cast<std::size_t>(std::count(values.begin(), values.end(), ' ')) + 1;
}

// Built on the first call and shared from then on by the parser and the usage text.
const std::vector<PlayerOption>& PlayerOptionTable() {
    static const std::vector<PlayerOption> table = MakeTable();
    return table;
}

// Applies options from left to right, so a repeated option keeps its last value. The first error
// discards everything stored so far.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args, std::string& error) {
    PlayerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const PlayerOption* option = Find(args[i]);
        if (!option) {
            error = "unknown option '" + args[i] + "' (see --help)";
            return std::nullopt;
        }
        const std::size_t count = option->valueCount();
        // Arguments left after the option itself: with "--frames" last of three, 3 - 2 - 1 = 0 is
        // below 1 and it fails. Only the number is checked, so an argument that looks like an
        // option is still taken as a value.
        if (args.size() - i - 1 < count) {
            error = args[i] + " needs " + std::string(option->values) + " (see --help)";
            return std::nullopt;
        }
        if (!option->apply(o, std::span<const std::string>(args).subspan(i + 1, count), error)) return std::nullopt;
        // Skips the values; the loop's own increment skips the option name.
        i += count;
    }
    // Done after the loop so that it wins over --platform wherever that stands on the line.
    if (!o.editorMainLogic.empty()) o.platform = "editor";
    return o;
}

std::string PlayerUsage() {
    // Help text starts after this many characters. "  --frames N" takes 12 and is padded with 11
    // spaces.
    constexpr std::size_t kColumn = 23;
    std::string text =
        "usage: resident-player [options]\n"
        "\n"
        "Boots the resident layer on a built-in scene of the application folder and\n"
        "runs the frame loop: in a window where a display exists, otherwise offscreen\n"
        "with the login screen in the terminal. Content comes from an embedded\n"
        "loopback server over the demo's CDN folder unless --cdn says otherwise.\n"
        "q or Esc in the window, closing it, q and Enter on the terminal of a\n"
        "headless run, Ctrl-C or SIGTERM end a run, which closes with one line:\n"
        "frames, time and where the log is.\n"
        "\n"
        "options:\n";
    for (const auto& option : PlayerOptionTable()) {
        std::string head = "  " + std::string(option.name);
        if (!option.alias.empty()) head += ", " + std::string(option.alias);
        if (!option.values.empty()) head += " " + std::string(option.values);
        std::string_view help = option.help;
        bool first = true;
        // A head needs at least one space before its help. "  --screenshot-every N DIR" is 26
        // characters long, so it gets its own line, and clearing it makes the first help line
        // indent by the full 23.
        if (head.size() + 1 > kColumn) {
            text += head + "\n";
            head.clear();
        }
        // The `first` test prints the head even for an option with empty help.
        while (!help.empty() || first) {
            const auto end = help.find('\n');
            const std::string_view part = help.substr(0, end);
            text += (first ? head : std::string()) + std::string(kColumn - (first ? head.size() : 0), ' ');
            text += std::string(part) + "\n";
            // Moves past the line break, or empties the view after the last line to end the loop.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
            first = false;
        }
    }
    return text;
}

}  // namespace resident::player

// resident-atlas: builds a language's glyph atlas asset (schema version 5)
// and its shared and language SDF textures from fonts, a word list and sprites.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/text/Utf16.h"
#include "tools/lib/DamageTextAtlasBuilder.h"
#include "tools/lib/ToolFiles.h"

namespace resident {

namespace {
using Game::FloatingText::DamageTextAtlasBuilder;
using Game::FloatingText::DamageTextLocalizedEntry;

// The ranges and exit statuses promised here are enforced separately, in main's checks and in Fail
// and Usage, so change both together.
constexpr const char* kUsage =
    "usage: resident-atlas --language NAME --font SHARED.ttf --out DIR\n"
    "                      [--language-font FONT] [--face N] [--words FILE]\n"
    "                      [--sprite38 PNG] [--sprite39 PNG] [--sprite40 PNG] [--size PX] [--spread PX]\n"
    "\n"
    "Writes DIR/NAME.glyphatlas, DIR/NAME_shared.png and DIR/NAME_language.png,\n"
    "which resident-pack packs as a glyph atlas when they sit in a content tree.\n"
    "\n"
    "  --language NAME       the atlas's language, also its file name (no folders)\n"
    "  --font FILE           font of the shared characters (digits, signs)\n"
    "  --language-font FILE  font of the language's characters (default: --font)\n"
    "  --face N              face index in a font collection (.ttc)\n"
    "  --words FILE          UTF-8 lines \"key<TAB>text\" or \"text\"; every character becomes\n"
    "                        a language glyph and each keyed line a localized entry\n"
    "  --sprite38..40 PNG    colour sprites (default: plain ones)\n"
    "  --size PX             glyph size, 8..256 (default 48)\n"
    "  --spread PX           distance-field spread, 2..32 (default 8)\n"
    "\n"
    "Quiet unless standard error is a terminal or something fails. Exit status:\n"
    "0 done, 1 an input or a write failed, 2 a usage error.\n";

// Option names without their dashes; each takes exactly one value. A new option needs an entry
// here as well as the code in main that reads it from the map.
constexpr std::array kValueOptions{"language", "font",     "out",      "language-font", "face",  "words",
                                   "sprite38", "sprite39", "sprite40", "size",          "spread"};

// Returns the exit status for a failed input or write, so main can report and leave in one
// statement.
int Fail(const std::string& message) {
    std::cerr << "resident-atlas: " << message << "\n";
    return 1;
}

// FreeType says only that a font did not open; the system knows why a file cannot be read.
bool Readable(const std::string& path, std::string& why) {
    // `why` is filled only when the answer is false; errno is read before another system call can
    // replace it.
    if (::access(path.c_str(), R_OK) == 0) return true;
    why = "cannot read " + path + ": " + std::strerror(errno);
    return false;
}

// The counterpart of Fail for a wrong command line, with exit status 2.
int Usage(const std::string& message) {
    std::cerr << "resident-atlas: " << message << " (see --help)\n";
    return 2;
}

// Appends to both lists. The line "Crit<TAB>CRIT" adds the word CRIT and an entry with the key
// Crit, while a plain "CRIT" adds only the word. Characters of a key are not collected as glyphs.
void ReadWords(const std::string& path, std::vector<std::u16string>& words,
               std::vector<DamageTextLocalizedEntry>& entries) {
    const auto bytes = tools::ReadFile(path);
    std::istringstream in(std::string(host::crypto::AsText(bytes)));
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a carriage return here, which would otherwise be
        // collected as a character. Removing it before the empty test also lets a line holding
        // nothing else count as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Only the first tab separates: "a<TAB>b<TAB>c" has the key a and keeps the second tab in
        // its text.
        auto tab = line.find('\t');
        std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
        words.push_back(host::Utf8ToUtf16(text));
        if (tab != std::string::npos) entries.emplace_back(line.substr(0, tab), text, false, host::Color{0, 0, 0, 0});
    }
}
}  // namespace

}  // namespace resident

// Options are gathered into a map first and interpreted afterwards, so their order does not
// matter. Usage errors return 2, unreadable inputs and failed builds or writes return 1, and
// output files are written only after the whole atlas has been built.
int main(int argc, char** argv) {
    using namespace resident;
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (key == "--help" || key == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // The prefix test must come first: substr(2) throws on an argument shorter than two
        // characters, and the && keeps it from being reached.
        const bool known = key.starts_with("--") &&
                           std::find(kValueOptions.begin(), kValueOptions.end(), key.substr(2)) != kValueOptions.end();
        if (!known) return Usage("unknown option " + key);
        if (i + 1 >= argc) return Usage(key + " needs a value");
        // The next argument is taken as the value whatever it looks like, even with leading
        // dashes. A repeated option replaces its earlier value.
        args[key.substr(2)] = argv[++i];
    }
    // Presence is tested with count, here and for the optional settings below, because args[...]
    // would insert an empty value for a missing name.
    for (const char* required : {"language", "font", "out"})
        if (!args.count(required)) return Usage(std::string("--") + required + " is required");
    if (!DamageTextAtlasBuilder::IsFileName(args["language"]))
        return Usage("--language \"" + args["language"] + "\" must be a plain name: it becomes file names in --out");

    // Checked before the build so that a bad path is reported with the system's reason. The
    // language font is looked at only when it was given.
    for (const char* font : {"font", "language-font"}) {
        std::string why;
        if (args.count(font) && !Readable(args[font], why)) return Fail(why);
    }

    DamageTextAtlasBuilder::Input input;
    input.languageName = args["language"];
    input.sharedFont = args["font"];
    if (args.count("language-font")) input.languageFont = args["language-font"];
    // std::stoi throws both for text without a number and for one too large for int; either
    // becomes a usage error.
    try {
        if (args.count("face")) input.languageFaceIndex = std::stoi(args["face"]);
        if (args.count("size")) input.pixelSize = std::stoi(args["size"]);
        if (args.count("spread")) input.spread = std::stoi(args["spread"]);
    } catch (const std::exception&) {
        return Usage("--face, --size and --spread take numbers");
    }
    // Both ends are allowed: a size of 8 or 256 passes, 7 or 257 does not. The test also runs on
    // values the user left at their defaults.
    if (input.pixelSize < 8 || input.pixelSize > 256 || input.spread < 2 || input.spread > 32)
        return Usage("--size must be 8..256 and --spread 2..32");
    std::vector<std::u16string> words;
    try {
        // Keyed lines go straight into the input's entries, while the words are kept aside for
        // CollectCharacters. Without --words both lists stay empty.
        if (args.count("words")) ReadWords(args["words"], words, input.entries);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    input.languageCharacters = DamageTextAtlasBuilder::CollectCharacters(words);
    // All slots start with the default sprites, so the loop below replaces only those given on the
    // command line.
    input.sprites = DamageTextAtlasBuilder::DefaultSprites();
    for (int slot = 38; slot <= 40; ++slot) {
        std::string key = "sprite" + std::to_string(slot);
        if (!args.count(key)) continue;
        auto image = host::Image::ReadPng(args[key]);
        if (!image) return Fail("cannot read sprite " + args[key] + ": not a PNG image that can be decoded");
        // Sprite numbers start at 38 and array positions at 0: 38 goes to index 0 and 40 to index
        // 2.
        input.sprites[static_cast<std::size_t>(slot - 38)] = std::move(*image);
    }

    std::string error;
    // Build reports failure through an empty result and `error`, whereas Write throws, hence the
    // two ways of checking.
    auto built = DamageTextAtlasBuilder::Build(input, &error);
    if (!built) return Fail(error);
    try {
        DamageTextAtlasBuilder::Write(*built, args["out"], input.languageName);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // The summary is meant for a person; with standard error redirected, a successful run prints
    // nothing.
    if (::isatty(STDERR_FILENO) == 1)
        std::cerr << "resident-atlas: " << input.languageName << ": " << built->atlas->Glyphs().size()
                  << " glyphs, shared " << built->sharedAtlas.width << "x" << built->sharedAtlas.height << ", language "
                  << built->languageAtlas.width << "x" << built->languageAtlas.height << " in " << args["out"] << "\n";
    return 0;
}

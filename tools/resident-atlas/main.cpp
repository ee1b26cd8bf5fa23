// resident-atlas: builds a language's glyph atlas asset (schema version 5)
// and its shared and language SDF textures from fonts, a word list and sprites.
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "host/text/Utf16.h"
#include "tools/lib/DamageTextAtlasBuilder.h"

namespace resident {

namespace {
using Game::FloatingText::DamageTextAtlasBuilder;
using Game::FloatingText::DamageTextLocalizedEntry;

constexpr const char* kUsage =
    "usage: resident-atlas --language NAME --font SHARED.ttf --out DIR\n"
    "                      [--language-font FONT] [--face N] [--words FILE]\n"
    "                      [--sprite38 PNG] [--sprite39 PNG] [--sprite40 PNG] [--size PX] [--spread PX]\n"
    "  --words: UTF-8 lines \"key<TAB>text\" or \"text\"; every character becomes a language glyph\n"
    "           and each keyed line a localized entry.\n";

int Fail(const std::string& message) {
    std::cerr << "resident-atlas: " << message << "\n";
    return 1;
}

bool ReadWords(const std::string& path, std::vector<std::u16string>& words,
               std::vector<DamageTextLocalizedEntry>& entries) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto tab = line.find('\t');
        std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
        words.push_back(host::Utf8ToUtf16(text));
        if (tab != std::string::npos) entries.emplace_back(line.substr(0, tab), text, false, host::Color{0, 0, 0, 0});
    }
    return true;
}
}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (key == "--help" || key == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) return Fail("bad argument " + key + "\n" + kUsage);
        args[key.substr(2)] = argv[++i];
    }
    for (const char* required : {"language", "font", "out"})
        if (!args.count(required)) return Fail(std::string("missing --") + required + "\n" + kUsage);

    DamageTextAtlasBuilder::Input input;
    input.languageName = args["language"];
    input.sharedFont = args["font"];
    if (args.count("language-font")) input.languageFont = args["language-font"];
    try {
        if (args.count("face")) input.languageFaceIndex = std::stoi(args["face"]);
        if (args.count("size")) input.pixelSize = std::stoi(args["size"]);
        if (args.count("spread")) input.spread = std::stoi(args["spread"]);
    } catch (const std::exception&) {
        return Fail("--face, --size and --spread take numbers");
    }
    if (input.pixelSize < 8 || input.pixelSize > 256 || input.spread < 2 || input.spread > 32)
        return Fail("--size must be 8..256 and --spread 2..32");
    std::vector<std::u16string> words;
    if (args.count("words") && !ReadWords(args["words"], words, input.entries))
        return Fail("cannot read " + args["words"]);
    input.languageCharacters = DamageTextAtlasBuilder::CollectCharacters(words);
    input.sprites = DamageTextAtlasBuilder::DefaultSprites();
    for (int slot = 38; slot <= 40; ++slot) {
        std::string key = "sprite" + std::to_string(slot);
        if (!args.count(key)) continue;
        auto image = host::Image::ReadPng(args[key]);
        if (!image) return Fail("cannot read sprite " + args[key]);
        input.sprites[static_cast<std::size_t>(slot - 38)] = std::move(*image);
    }

    std::string error;
    auto built = DamageTextAtlasBuilder::Build(input, &error);
    if (!built) return Fail(error);
    std::filesystem::path out = args["out"];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!DamageTextAtlasBuilder::Write(*built, out, input.languageName)) return Fail("cannot write to " + out.string());
    std::cout << "resident-atlas: " << input.languageName << ": " << built->atlas->Glyphs().size() << " glyphs, shared "
              << built->sharedAtlas.width << "x" << built->sharedAtlas.height << ", language "
              << built->languageAtlas.width << "x" << built->languageAtlas.height << "\n";
    return 0;
}

#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "floatingtext/DamageTextGlyphAtlas.h"
#include "host/graphics/Image.h"

namespace resident::Game::FloatingText {

// The offline atlas builder's core, shared by resident-atlas and the demo:
// rasterises the shared characters (slots 0–37) and a language's words
// (slots 41–127) into two SDF atlases, places the three colour sprites in
// slots 38–40 of the shared atlas and fills an atlas asset. Atlases are RGBA
// with the distance field in alpha, so sprites can share the shared atlas.
// The same input always gives the same output.
class DamageTextAtlasBuilder {
public:
    // Digits first (the layout's fallback assigns digit d to slot d), then the
    // signs and letters combat numbers use.
    static constexpr std::u16string_view SharedCharacters = u"0123456789+-%.,:!/x()KMBTISDOGELCKRAVN";

    struct Input {
        std::string languageName;
        std::filesystem::path sharedFont;
        std::filesystem::path languageFont;  // empty: the shared font
        int languageFaceIndex = 0;
        std::u16string languageCharacters;   // up to 87 distinct characters, in slot order from 41
        std::array<host::Image, 3> sprites;  // slots 38, 39, 40 (RGBA)
        std::vector<DamageTextLocalizedEntry> entries;
        int pixelSize = 48;
        int spread = 8;
        int atlasWidth = 512;
    };

    struct Output {
        std::unique_ptr<DamageTextGlyphAtlas> atlas;  // textures not set: they are the images below
        host::Image sharedAtlas;
        host::Image languageAtlas;
    };

    // Empty with `error` set when a font cannot be read, a shared character is
    // missing from its font or there are too many language characters.
    static std::optional<Output> Build(const Input& input, std::string* error);
    // Distinct characters of the words, first appearance first, spaces dropped.
    static std::u16string CollectCharacters(const std::vector<std::u16string>& words);
    // Plain sprites for slots 38–40 (a round icon, a bar background, a diamond)
    // for builds that bring no sprite art.
    static std::array<host::Image, 3> DefaultSprites();
    // The extension resident-pack packs as a glyph atlas.
    static constexpr std::string_view kAtlasExtension = ".glyphatlas";
    // Whether `name` is one file name that stays in its folder (no separator, "..", leading dot, ...).
    static bool IsFileName(std::string_view name);
    // Writes `<dir>/<name>.glyphatlas`, `<name>_shared.png` and `<name>_language.png`,
    // creating `dir`. Throws host::ArgumentError for a name that is not a plain
    // file name and host::IoError (path and reason) when a file cannot be written.
    static void Write(const Output& output, const std::filesystem::path& dir, const std::string& name);
};

}  // namespace resident::Game::FloatingText

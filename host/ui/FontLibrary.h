#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/scene/Engine.h"
#include "host/ui/GlyphAtlas.h"

namespace resident::host {

// A glyph as the atlas holds it, in pixels at the size it was rasterised at.
struct GlyphInfo {
    bool found = false;  // false: no face of the font has the character
    AtlasSlot slot;
    int left = 0;  // bitmap's left edge from the pen
    int top = 0;   // bitmap's top edge above the baseline
    float advance = 0;
};

struct FontMetrics {
    float ascender = 0;   // above the baseline, pixels
    float descender = 0;  // below it, as a positive number
    float lineHeight = 0;
};

// The fonts texts draw with, rasterised by FreeType into one glyph atlas on
// demand and kept for the engine's life. A font is a chain of faces: a
// character missing from the first comes from the next. Names: "" (the
// default: DejaVu Sans, then WenQuanYi Micro Hei for Chinese, Japanese and
// Korean), "DejaVu Sans", "WenQuanYi Micro Hei", or a font file inside the
// application folder ("Fonts/Title.ttf"), followed by the default chain.
class FontLibrary final : public EngineService {
public:
    explicit FontLibrary(Engine& engine);
    ~FontLibrary() override;
    static FontLibrary& Current();
    // The engine's library if something made it, else null.
    static FontLibrary* Find();

    // False when none of the font's faces could be opened.
    bool Available(std::string_view font);
    FontMetrics Metrics(std::string_view font, int pixelSize);
    const GlyphInfo& Glyph(std::string_view font, int pixelSize, char32_t character);
    GlyphAtlas& atlas() { return *atlas_; }
    // Uploads what was rasterised since the last flush.
    void Flush() { atlas_->Flush(); }

    // The system font files of the default chain, in order.
    static std::vector<std::filesystem::path> DefaultFaceFiles();

private:
    struct Face;
    struct Chain {
        std::vector<Face*> faces;
    };
    Chain& ChainFor(std::string_view font);
    Face* OpenFace(const std::filesystem::path& path);
    GlyphInfo Rasterise(const Chain& chain, int pixelSize, char32_t character);

    struct Library;
    std::unique_ptr<Library> ft_;
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;    // by file
    std::unordered_map<std::string, std::unique_ptr<Chain>> chains_;  // by font name
    std::vector<const Chain*> chainIds_;
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::uint64_t atlasClears_ = 0;
};

}  // namespace resident::host

/*
 * Turns a font name, a pixel size and a character into a glyph in the shared atlas, caching chains
 * by name, faces by file and glyphs by chain, size and character. Glyph finds the chain, whose
 * faces are opened on first use, and rasterises on a cache miss. Chains can share a face, which
 * holds one current size, so that size is set before metrics or bitmaps are read.
 */
#include "host/ui/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

#include "host/app/Application.h"
#include "host/app/PackagedFiles.h"
#include "host/log/Log.h"

namespace resident::host {

struct FontLibrary::Library {
    FT_Library handle = nullptr;
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
};

struct FontLibrary::Face {
    FT_Face handle = nullptr;
    int pixelSize = 0;
    ~Face() {
        if (handle) FT_Done_Face(handle);
    }
    bool SetSize(int size) {
        if (size == pixelSize) return true;
        if (FT_Set_Pixel_Sizes(handle, 0, static_cast<FT_UInt>(size)) != 0) return false;
        pixelSize = size;
        return true;
    }
};

namespace {

constexpr std::string_view kDejaVu = "DejaVu Sans";
constexpr std::string_view kMicroHei = "WenQuanYi Micro Hei";

std::filesystem::path DejaVuFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}
std::filesystem::path MicroHeiFile() {
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// Packs the chain number from bit 48 up, the size into bits 32 to 47 and the character into the
// low 32. Chain 1 at 16 pixels with 'A' (0x41) gives 0x0001001000000041.
std::uint64_t GlyphKey(std::size_t chain, int pixelSize, char32_t c) {
    return (static_cast<std::uint64_t>(chain) << 48) | (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 32) |
           static_cast<std::uint64_t>(c);
}

}  // namespace

FontLibrary::FontLibrary(Engine&) : ft_(std::make_unique<Library>()), atlas_(std::make_unique<GlyphAtlas>()) {
    if (FT_Init_FreeType(&ft_->handle) != 0) {
        // With a null handle OpenFace doesn't call FT_New_Face, and ~Library has nothing to shut
        // down.
        ft_->handle = nullptr;
        Log::Error("[FontLibrary] FreeType does not start; texts draw nothing");
    }
}

FontLibrary::~FontLibrary() {
    // Faces go before the library that made them.
    chains_.clear();
    faces_.clear();
}

FontLibrary& FontLibrary::Current() {
    return Engine::Current().Service<FontLibrary>();
}

FontLibrary* FontLibrary::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindService<FontLibrary>() : nullptr;
}

std::vector<std::filesystem::path> FontLibrary::DefaultFaceFiles() {
    return {DejaVuFile(), MicroHeiFile()};
}

// Faces are keyed by path text, so fonts that name the same file share one. `faces_` owns them;
// chains keep plain pointers.
FontLibrary::Face* FontLibrary::OpenFace(const std::filesystem::path& path) {
    std::string key = path.string();
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    if (!ft_->handle || FT_New_Face(ft_->handle, key.c_str(), 0, &face->handle) != 0) {
        face->handle = nullptr;
        Log::Warning("[FontLibrary] cannot open the font " + key);
    }
    Face* raw = face.get();
    faces_.emplace(key, std::move(face));
    return raw->handle ? raw : nullptr;
}

FontLibrary::Chain& FontLibrary::ChainFor(std::string_view font) {
    std::string name(font);
    if (auto it = chains_.find(name); it != chains_.end()) return *it->second;
    auto chain = std::make_unique<Chain>();
    std::vector<std::filesystem::path> files;
    if (font == kMicroHei) {
        files = {MicroHeiFile()};
    } else if (font.empty() || font == kDejaVu || font == "Default") {
        files = DefaultFaceFiles();
    } else {
        // Any other name is a file shipped with the application; the path check keeps it inside the folder.
        const auto& folder = Application::streamingAssetsPath();
        if (!folder.empty())
            if (auto path = PackagedFiles(folder).Resolve(font)) files.push_back(*path);
        // The default files come last, so a character the shipped font lacks, or a name that
        // resolves to no file, falls back to them.
        for (auto& f : DefaultFaceFiles()) files.push_back(f);
    }
    for (const auto& f : files)
        if (Face* face = OpenFace(f)) chain->faces.push_back(face);
    Chain& out = *chain;
    // A chain's position here is its number in glyph keys, so entries must not be reordered or
    // removed while glyphs are cached.
    chainIds_.push_back(chain.get());
    chains_.emplace(std::move(name), std::move(chain));
    return out;
}

bool FontLibrary::Available(std::string_view font) {
    return !ChainFor(font).faces.empty();
}

// Only the first face sets the line metrics, even when later faces supply glyphs. FreeType counts
// in 1/64 pixel, so an ascender of 960 is 15 pixels; its descender is negative below the baseline,
// hence the sign change.
FontMetrics FontLibrary::Metrics(std::string_view font, int pixelSize) {
    Chain& chain = ChainFor(font);
    if (chain.faces.empty() || !chain.faces.front()->SetSize(pixelSize)) return {};
    const FT_Size_Metrics& m = chain.faces.front()->handle->size->metrics;
    return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(-m.descender) / 64.0f,
            static_cast<float>(m.height) / 64.0f};
}

// The first face that has the character and gets through loading, rendering and placing wins. A
// space has an empty bitmap, which takes an empty slot, so it still counts as found and keeps its
// advance.
GlyphInfo FontLibrary::Rasterise(const Chain& chain, int pixelSize, char32_t character) {
    GlyphInfo info;
    for (Face* face : chain.faces) {
        FT_UInt index = FT_Get_Char_Index(face->handle, character);
        if (index == 0 || !face->SetSize(pixelSize)) continue;
        if (FT_Load_Glyph(face->handle, index, FT_LOAD_DEFAULT) != 0) continue;
        FT_GlyphSlot slot = face->handle->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (!atlas_->Place(bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch, info.slot))
            continue;
        info.found = true;
        info.left = slot->bitmap_left;
        info.top = slot->bitmap_top;
        info.advance = static_cast<float>(slot->advance.x) / 64.0f;
        return info;
    }
    return info;
}

// A character that no face supplies is cached too, with `found` false, so it isn't searched for on
// each call. The returned reference lasts until the atlas starts over, which empties the map.
const GlyphInfo& FontLibrary::Glyph(std::string_view font, int pixelSize, char32_t character) {
    Chain& chain = ChainFor(font);
    std::size_t id =
        static_cast<std::size_t>(std::find(chainIds_.begin(), chainIds_.end(), &chain) - chainIds_.begin());
    std::uint64_t key = GlyphKey(id, pixelSize, character);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphInfo info = Rasterise(chain, pixelSize, character);
    if (atlas_->clears() != atlasClears_) {
        // The atlas started over while placing this glyph: every other slot is stale.
        atlasClears_ = atlas_->clears();
        glyphs_.clear();
    }
    return glyphs_.emplace(key, info).first->second;
}

}  // namespace resident::host

#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "host/graphics/Image.h"

namespace resident::host {

// One glyph rendered as a signed distance field: 128 is the outline, larger
// values lie inside. The bitmap includes `spread` pixels of padding per side.
struct SdfGlyph {
    Image bitmap;  // grey, bottom-up
    int left = 0;  // bitmap's left edge from the pen, pixels
    int top = 0;   // bitmap's top edge above the baseline, pixels
    float advance = 0;
};

// A font face rasterised with FreeType's SDF renderer at a fixed pixel size.
class SdfFont {
public:
    // Null when the file is not a font FreeType reads. `faceIndex` picks a face in a collection.
    static std::unique_ptr<SdfFont> Open(const std::filesystem::path& path, int pixelSize, int spread = 8,
                                         int faceIndex = 0);
    SdfFont() = default;
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    // Empty when the face has no glyph for the character.
    std::optional<SdfGlyph> Render(char32_t character) const;
    int pixelSize() const { return pixelSize_; }
    int spread() const { return spread_; }

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    int pixelSize_ = 0;
    int spread_ = 0;
};

}  // namespace resident::host

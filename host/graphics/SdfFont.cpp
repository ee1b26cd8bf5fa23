/*
 * Loads a font face through FreeType and turns single characters into distance-field bitmaps. Open
 * builds the library and face inside Handles and hands them to the font only once each checked
 * step has succeeded. Render then reuses that face for each character and copies the pixels out,
 * since FreeType overwrites the glyph slot on the next load.
 */
#include "host/graphics/SdfFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstring>

namespace resident::host {

struct SdfFont::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that created it. Either may still be null when Open gives
    // up halfway.
    ~Handles() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::unique_ptr<SdfFont> SdfFont::Open(const std::filesystem::path& path, int pixelSize, int spread, int faceIndex) {
    auto handles = std::make_unique<Handles>();
    if (FT_Init_FreeType(&handles->library)) return nullptr;
    FT_Int value = spread;
    // The spread is a property of the library's SDF module, not of the face, so each font has a
    // library of its own.
    FT_Property_Set(handles->library, "sdf", "spread", &value);
    if (FT_New_Face(handles->library, path.c_str(), faceIndex, &handles->face)) return nullptr;
    if (FT_Set_Pixel_Sizes(handles->face, 0, static_cast<FT_UInt>(pixelSize))) return nullptr;
    auto font = std::make_unique<SdfFont>();
    font->handles_ = std::move(handles);
    font->pixelSize_ = pixelSize;
    font->spread_ = spread;
    return font;
}

SdfFont::~SdfFont() = default;

std::optional<SdfGlyph> SdfFont::Render(char32_t character) const {
    FT_Face face = handles_->face;
    FT_UInt index = FT_Get_Char_Index(face, character);
    // Index 0 is the face's missing-glyph box, which is reported as no glyph.
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF))
        return std::nullopt;
    const FT_Bitmap& bm = face->glyph->bitmap;
    SdfGlyph out;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    // FreeType gives the advance in 1/64 pixel: 640 becomes 10.0.
    out.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    out.bitmap = Image(static_cast<int>(bm.width), static_cast<int>(bm.rows), 1);
    for (unsigned row = 0; row < bm.rows; ++row) {
        // The pitch may exceed the width and is signed, so the row is widened to a signed type
        // before multiplying.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        // FreeType rows run top-down; images here are bottom-up.
        std::memcpy(out.bitmap.at(0, static_cast<int>(bm.rows - 1 - row)), src, bm.width);
    }
    return out;
}

}  // namespace resident::host

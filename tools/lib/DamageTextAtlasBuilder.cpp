/*
 * Characters and sprites are turned into atlas images and an asset that says where each glyph
 * lies. Build collects glyphs with their bitmaps in two lists, one per atlas; Compose places a
 * list in an image and writes the UV rectangles back into its glyphs. The glyphs can therefore be
 * copied into the asset only after both atlases are composed. Write then stores the images and the
 * asset that refers to them by file name.
 */
#include "tools/lib/DamageTextAtlasBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "host/Errors.h"
#include "host/app/RelativePath.h"
#include "host/crypto/Hasher.h"
#include "host/graphics/SdfFont.h"
#include "tools/lib/ToolFiles.h"

namespace resident::Game::FloatingText {
namespace {
// Pixels kept free at the border and between neighbours, so that filtered sampling at a glyph's
// edge does not pick up the next one.
constexpr int kPad = 1;

// Row-by-row placement of bitmaps into an atlas of fixed width.
struct Shelf {
    // `x` and `y` are the next free position, and `rowHeight` is the tallest bitmap in the current
    // row, which the next row has to clear.
    int width;
    int x = kPad, y = kPad, rowHeight = 0;
    struct Placed {
        int x, y;
    };
    Placed Place(int w, int h) {
        // The right border counts too: in a width of 512, a bitmap 60 wide still fits at x = 451
        // (451 + 60 + 1 = 512) but starts a new row at 452.
        if (x + w + kPad > width) {
            x = kPad;
            y += rowHeight + kPad;
            rowHeight = 0;
        }
        Placed p{x, y};
        x += w + kPad;
        rowHeight = std::max(rowHeight, h);
        return p;
    }
    int height() const {
        // The height is the smallest power of two, from 16 up, that holds all rows: y = 51 with a
        // row 40 high uses 92 pixels and gives 128.
        int used = y + rowHeight + kPad, h = 16;
        while (h < used) h *= 2;
        return h;
    }
};

// A glyph on its way into an atlas. `x` and `y` are atlas pixels and, like the glyph's `uvRect`,
// mean nothing until Compose has set them.
struct Pending {
    DamageTextGlyph glyph;
    host::Image bitmap;  // grey SDF or RGBA sprite
    int x = 0, y = 0;
};

void Blit(host::Image& atlas, const Pending& p) {
    for (int row = 0; row < p.bitmap.height; ++row)
        for (int col = 0; col < p.bitmap.width; ++col) {
            std::uint8_t* dst = atlas.at(p.x + col, p.y + row);
            const std::uint8_t* src = p.bitmap.at(col, row);
            if (p.bitmap.channels == 4) {
                std::copy(src, src + 4, dst);
            } else {
                // The single grey channel becomes alpha over white, which gives both kinds of
                // bitmap the same RGBA layout.
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = src[0];
            }
        }
}

host::Image Compose(std::vector<Pending>& items, int width) {
    // Placement takes a pass of its own because the atlas height, needed for the image and for the
    // UV division, is known only after the last item.
    Shelf shelf{width};
    for (auto& p : items) {
        auto placed = shelf.Place(p.bitmap.width, p.bitmap.height);
        p.x = placed.x;
        p.y = placed.y;
    }
    host::Image atlas(width, shelf.height(), 4);
    // Free space gets the same white as the SDF glyphs, so filtering across their edges does not
    // darken the colour.
    for (std::size_t i = 0; i < atlas.pixels.size(); i += 4)
        atlas.pixels[i] = atlas.pixels[i + 1] = atlas.pixels[i + 2] = 255;
    for (auto& p : items) {
        Blit(atlas, p);
        auto w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
        // Origin and size, not two corners, as fractions of the atlas: 32 by 48 pixels in a 512 by
        // 128 atlas give a size of 0.0625 by 0.375.
        p.glyph.uvRect = {p.x / w, p.y / h, p.bitmap.width / w, p.bitmap.height / h};
    }
    return atlas;
}

bool RenderGlyph(const host::SdfFont& font, std::uint32_t slot, char16_t c, GlyphRenderMode mode,
                 std::vector<Pending>& out) {
    auto sdf = font.Render(c);
    // An empty bitmap counts as a missing glyph, so a character with nothing to draw cannot take a
    // slot.
    if (!sdf || sdf->bitmap.empty()) return false;
    auto px = static_cast<float>(font.pixelSize());
    Pending p;
    p.glyph.glyphId = slot;
    p.glyph.character = c;
    // Metrics are fractions of the font size, which makes them independent of the raster
    // resolution: at 48 pixels, a 36 by 60 bitmap has scale 0.75 by 1.25.
    p.glyph.sizeScale = {sdf->bitmap.width / px, sdf->bitmap.height / px};
    // The vertical bearing is that of the bottom edge: with top 40 and height 60 it is -20/48,
    // below the baseline.
    p.glyph.bearing = {sdf->left / px, (sdf->top - sdf->bitmap.height) / px};
    p.glyph.advance = sdf->advance / px;
    p.glyph.renderMode = mode;
    // Moved last, because the metrics above still read the bitmap's size.
    p.bitmap = std::move(sdf->bitmap);
    out.push_back(std::move(p));
    return true;
}

std::vector<std::uint8_t> Encoded(const host::Image& image, const std::string& file) {
    auto bytes = image.EncodePng();
    if (bytes.empty()) throw host::IoError("cannot encode " + file + " as PNG");
    return bytes;
}

// Four digits cover the char16_t values passed in: 'A' gives U+0041.
std::string Hex(char32_t c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
}
}  // namespace

// The words "AB A" and "BC" give "ABC". The order matters, as Build assigns slots by position in
// this string.
std::u16string DamageTextAtlasBuilder::CollectCharacters(const std::vector<std::u16string>& words) {
    std::u16string out;
    for (const auto& w : words)
        for (char16_t c : w)
            if (c != u' ' && out.find(c) == std::u16string::npos) out += c;
    return out;
}

std::optional<DamageTextAtlasBuilder::Output> DamageTextAtlasBuilder::Build(const Input& input, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<Output> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    auto shared = host::SdfFont::Open(input.sharedFont, input.pixelSize, input.spread);
    if (!shared) return fail("Cannot read font " + input.sharedFont.string());
    std::unique_ptr<host::SdfFont> ownLanguage;
    // Borrowed from whichever font is in use; `shared` and `ownLanguage` keep the fonts alive
    // until Build returns.
    const host::SdfFont* language = shared.get();
    if (!input.languageFont.empty()) {
        ownLanguage = host::SdfFont::Open(input.languageFont, input.pixelSize, input.spread, input.languageFaceIndex);
        if (!ownLanguage) return fail("Cannot read font " + input.languageFont.string());
        language = ownLanguage.get();
    }
    // Slots 41 to 127 leave room for 87 characters.
    if (input.languageCharacters.size() > 87) return fail("Too many language characters (at most 87)");

    std::vector<Pending> sharedItems, languageItems;
    for (std::uint32_t slot = 0; slot < SharedCharacters.size(); ++slot)
        if (!RenderGlyph(*shared, slot, SharedCharacters[slot], GlyphRenderMode::SharedSdfGlyph, sharedItems))
            return fail("Font has no glyph for " + Hex(SharedCharacters[slot]));
    for (std::uint32_t i = 0; i < 3; ++i) {
        const host::Image& sprite = input.sprites[i];
        if (sprite.empty()) return fail("Sprite for slot " + std::to_string(38 + i) + " is missing");
        Pending p;
        p.glyph.glyphId = 38 + i;
        // Sprites are scaled to a height of 1 and keep their aspect ratio: 256 by 64 pixels give a
        // width and an advance of 4.
        p.glyph.sizeScale = {static_cast<float>(sprite.width) / static_cast<float>(sprite.height), 1};
        p.glyph.advance = p.glyph.sizeScale.x;
        p.glyph.renderMode = GlyphRenderMode::ColorSprite;
        p.bitmap = sprite.ToRgba();
        sharedItems.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < input.languageCharacters.size(); ++i) {
        char16_t c = input.languageCharacters[i];
        if (!RenderGlyph(*language, static_cast<std::uint32_t>(41 + i), c, GlyphRenderMode::LanguageSdfGlyph,
                         languageItems))
            return fail("Language font has no glyph for " + Hex(c));
    }

    Output out;
    out.sharedAtlas = Compose(sharedItems, input.atlasWidth);
    // Without language characters a bare 16 by 16 image takes the atlas's place, since Write
    // stores a language image in any case.
    out.languageAtlas = languageItems.empty() ? host::Image(16, 16, 4) : Compose(languageItems, input.atlasWidth);
    std::vector<DamageTextGlyph> glyphs;
    // Shared items first, then language items, puts the glyphs in slot order, so each one's index
    // equals its `glyphId`.
    for (const auto& p : sharedItems) glyphs.push_back(p.glyph);
    for (const auto& p : languageItems) glyphs.push_back(p.glyph);

    // The hash covers everything the output depends on, so a rebuild can tell it is current.
    host::crypto::Sha256Hasher hasher;
    hasher.Update(std::string_view(input.languageName));
    hasher.Update(host::crypto::ByteSpan(out.sharedAtlas.pixels));
    hasher.Update(host::crypto::ByteSpan(out.languageAtlas.pixels));
    out.atlas = std::make_unique<DamageTextGlyphAtlas>(input.languageName);
    out.atlas->SetBuildData(input.languageName, DamageTextGlyphAtlas::CurrentSchemaVersion, hasher.FinalHex(), nullptr,
                            nullptr, glyphs, input.entries);
    // Distance is spread pixels per half range: the shader's gradient scale.
    out.atlas->SetDrawingParameters(0.297f, 0.301f, 0.75f, 0.75f, 0, static_cast<float>(input.spread), 0, {0, 0, 0, 1});
    return out;
}

std::array<host::Image, 3> DamageTextAtlasBuilder::DefaultSprites() {
    // Coverage from a signed distance `d` (pixels, negative inside) with one pixel of antialiasing.
    auto paint = [](int w, int h, std::array<std::uint8_t, 3> rgb, const std::function<float(float, float)>& d) {
        host::Image image(w, h, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Distances are sampled at pixel centres. A distance of -0.5 or less gives alpha
                // 255, 0 gives 128, and 0.5 or more gives 0.
                float coverage =
                    std::clamp(0.5f - d(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
                std::uint8_t* p = image.at(x, y);
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
                p[3] = static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
            }
        return image;
    };
    auto circle = [](float x, float y) { return std::hypot(x - 32, y - 32) - 28; };
    // A box reaching 104 by 6 pixels from the centre, rounded by 22, so the bar ends 126 pixels to
    // each side and 28 up and down, inside its 256 by 64 image.
    auto bar = [](float x, float y) {
        float dx = std::max(std::abs(x - 128) - 104, 0.0f), dy = std::max(std::abs(y - 32) - 6, 0.0f);
        return std::hypot(dx, dy) - 22;
    };
    // The sum of both offsets grows faster than the true distance to a slanted edge. The factor,
    // about one over the square root of two, corrects this and keeps the antialiasing one pixel
    // wide.
    auto diamond = [](float x, float y) { return (std::abs(x - 32) + std::abs(y - 32) - 28) * 0.7071f; };
    return {paint(64, 64, {230, 60, 40}, circle), paint(256, 64, {40, 30, 60}, bar),
            paint(64, 64, {250, 210, 60}, diamond)};
}

bool DamageTextAtlasBuilder::IsFileName(std::string_view name) {
    return host::RelativePath::Check(name, host::RelativePath::Rules::Plain) == host::RelativePath::Fault::None &&
           name.find('/') == std::string_view::npos && !name.starts_with('.');
}

void DamageTextAtlasBuilder::Write(const Output& output, const std::filesystem::path& dir, const std::string& name) {
    // The name becomes three file names; one that climbs out of `dir` must never reach the disk.
    if (!IsFileName(name)) throw host::ArgumentError("\"" + name + "\" is not a plain file name");
    const std::string sharedFile = name + "_shared.png", languageFile = name + "_language.png";
    tools::WriteFile(dir / sharedFile, Encoded(output.sharedAtlas, sharedFile));
    tools::WriteFile(dir / languageFile, Encoded(output.languageAtlas, languageFile));
    // Written after both images, so a failure to encode or store one of them does not leave a new
    // asset that names a missing texture.
    tools::WriteFile(dir / (name + std::string(kAtlasExtension)), output.atlas->Serialize(languageFile, sharedFile));
}

}  // namespace resident::Game::FloatingText

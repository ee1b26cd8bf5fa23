#pragma once

#include <cstdint>

#include "host/graphics/Image.h"
#include "host/graphics/Texture.h"

namespace resident::host {

// Where a glyph's bitmap sits in the atlas, in pixels from its top-left corner.
struct AtlasSlot {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One single-channel texture that rasterised glyphs are packed into, row
// after row. It grows (doubling up to kMaxSize) when full; past that it starts
// over empty. Either changes where glyphs are, so `generation()` moves and
// whoever placed glyphs asks for them again. Pixels go to the GPU on Flush.
class GlyphAtlas final : public Texture {
public:
    static constexpr int kInitialSize = 512;
    static constexpr int kMaxSize = 4096;

    GlyphAtlas();
    ~GlyphAtlas() override;

    // Copies a top-down grey bitmap in; an empty slot for an empty bitmap.
    // False (nothing placed) only when the glyph is larger than the atlas can be.
    bool Place(const std::uint8_t* pixels, int width, int height, int pitch, AtlasSlot& slot);
    void Flush();
    std::uint64_t generation() const { return generation_; }
    // Moves when the atlas started over: every slot handed out before is gone.
    std::uint64_t clears() const { return clears_; }
    const Image& pixels() const { return image_; }

private:
    bool Reserve(int width, int height, AtlasSlot& slot);
    void Grow();
    void CreateTexture();

    Image image_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    int dirtyTop_ = 0;
    int dirtyBottom_ = 0;  // exclusive; equal to dirtyTop_ when clean
    std::uint64_t generation_ = 1;
    std::uint64_t clears_ = 0;
};

}  // namespace resident::host

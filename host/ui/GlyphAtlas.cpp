/*
 * Packs glyph bitmaps into shelves of an image in memory and mirrors that image to a GL texture.
 * Place reserves a slot, growing or emptying the atlas until one fits, copies the pixels and
 * widens the band of dirty rows; Flush uploads that band. The image holds the full content, so a
 * new texture can be filled from it after growth.
 */
#include "host/ui/GlyphAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {
namespace {
constexpr int kPadding = 1;  // keeps linear filtering from bleeding neighbours in
}

GlyphAtlas::GlyphAtlas() : Texture("GlyphAtlas"), image_(kInitialSize, kInitialSize, 1) {
    width_ = height_ = kInitialSize;
    CreateTexture();
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::CreateTexture() {
    Release();
    GraphicsDevice::Get();
    if (!GraphicsDevice::Ready()) return;
    glCreateTextures(GL_TEXTURE_2D, 1, &handle_);
    glTextureStorage2D(handle_, 1, GL_R8, width_, height_);
    glTextureParameteri(handle_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(handle_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(handle_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(handle_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new storage has no defined content yet, so all rows count as dirty.
    dirtyTop_ = 0;
    dirtyBottom_ = height_;
}

// Fills the current shelf left to right and opens a new one below its tallest glyph when the width
// runs out. At width 512 and shelfX_ 500, a glyph 11 wide still fits with its padding; one 12 wide
// moves down.
bool GlyphAtlas::Reserve(int width, int height, AtlasSlot& slot) {
    int w = width + kPadding, h = height + kPadding;
    if (shelfX_ + w > width_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfX_ + w > width_ || shelfY_ + h > height_) return false;
    slot = {shelfX_, shelfY_, width, height};
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void GlyphAtlas::Grow() {
    ++generation_;
    if (width_ >= kMaxSize) {
        // Every glyph is asked for again, so only those still in use come back.
        ++clears_;
        std::fill(image_.pixels.begin(), image_.pixels.end(), std::uint8_t{0});
        shelfX_ = shelfY_ = shelfHeight_ = 0;
        dirtyTop_ = 0;
        dirtyBottom_ = height_;
        return;
    }
    // Doubling keeps each glyph at its pixel position, so slots stay valid and `clears_` doesn't
    // move. Texture coordinates divided by the old size do go stale, which `generation_` signals.
    Image bigger(width_ * 2, height_ * 2, 1);
    for (int y = 0; y < height_; ++y) std::memcpy(bigger.at(0, y), image_.at(0, y), static_cast<std::size_t>(width_));
    image_ = std::move(bigger);
    width_ *= 2;
    height_ *= 2;
    CreateTexture();
}

bool GlyphAtlas::Place(const std::uint8_t* pixels, int width, int height, int pitch, AtlasSlot& slot) {
    if (width <= 0 || height <= 0) {
        slot = {};
        return true;
    }
    // This check lets the loop below end: a glyph side of at most 4095 fits an emptied atlas of
    // full size.
    if (width + kPadding > kMaxSize || height + kPadding > kMaxSize) return false;
    while (!Reserve(width, height, slot)) Grow();
    for (int row = 0; row < height; ++row)
        std::memcpy(image_.at(slot.x, slot.y + row), pixels + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(width));
    if (dirtyTop_ == dirtyBottom_) {
        dirtyTop_ = slot.y;
        dirtyBottom_ = slot.y + height;
    } else {
        dirtyTop_ = std::min(dirtyTop_, slot.y);
        dirtyBottom_ = std::max(dirtyBottom_, slot.y + height);
    }
    return true;
}

void GlyphAtlas::Flush() {
    if (dirtyTop_ == dirtyBottom_) return;
    if (handle_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(handle_, 0, 0, dirtyTop_, width_, dirtyBottom_ - dirtyTop_, GL_RED, GL_UNSIGNED_BYTE,
                            image_.at(0, dirtyTop_));
    }
    dirtyTop_ = dirtyBottom_ = 0;
}

}  // namespace resident::host

/*
 * Converts between PNG data and images held in memory with the bottom row first, as one grey
 * channel or four RGBA channels. Reading flips the rows after decoding, and writing gets the same
 * effect from a negative stride. The file functions wrap the in-memory ones, and failures come
 * back as an empty optional, an empty vector or false.
 */
#include "host/graphics/Image.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace resident::host {
namespace {
void FlipRows(std::vector<std::uint8_t>& pixels, std::size_t rowBytes, int height) {
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows from both ends towards the middle; with height 5 rows 0 and 4, then 1 and 3,
    // change places and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

// Decoded images larger than this are refused rather than allocated.
constexpr std::size_t kMaxPixels = std::size_t{16384} * 16384;
}  // namespace

// An image without four channels is read as one byte per pixel: grey 200 becomes 200, 200, 200,
// 255.
Image Image::ToRgba() const {
    if (channels == 4) return *this;
    Image out(width, height, 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        std::uint8_t g = pixels[i];
        out.pixels[i * 4 + 0] = g;
        out.pixels[i * 4 + 1] = g;
        out.pixels[i * 4 + 2] = g;
        out.pixels[i * 4 + 3] = 255;
    }
    return out;
}

std::optional<Image> Image::DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    // Only images with neither colour nor alpha stay single-channel; grey with alpha becomes RGBA
    // so the alpha is kept.
    bool grey = (png.format & PNG_FORMAT_FLAG_COLOR) == 0 && (png.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    // Checked before the pixel buffer is allocated. The limit is on the product, not on each side,
    // so 32768 by 8192 just passes. The early return has to free the reader state that the begin
    // call set up.
    if (png.width == 0 || png.height == 0 || static_cast<std::size_t>(png.width) * png.height > kMaxPixels) {
        png_image_free(&png);
        return std::nullopt;
    }
    Image out(static_cast<int>(png.width), static_cast<int>(png.height), grey ? 1 : 4);
    // The stride of 0 means tightly packed rows, which is the layout FlipRows expects.
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    FlipRows(out.pixels, static_cast<std::size_t>(out.width) * out.channels, out.height);
    return out;
}

std::optional<Image> Image::ReadPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

std::vector<std::uint8_t> Image::EncodePng() const {
    if (empty() || (channels != 1 && channels != 4)) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-up rows top-down, as PNG wants.
    auto stride = -static_cast<png_int_32>(width * channels);
    png_alloc_size_t size = 0;
    // With no output buffer this call only reports the size needed; the second call writes the
    // data, and the resize trims to the bytes it used.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
    out.resize(size);
    return out;
}

bool Image::WritePng(const std::filesystem::path& path) const {
    auto bytes = EncodePng();
    // Tested before the file is opened, because opening truncates: an image that cannot be encoded
    // leaves an existing file as it was.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace resident::host

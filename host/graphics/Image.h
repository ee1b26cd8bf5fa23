#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace resident::host {

// Pixels in CPU memory, 8 bits per channel, rows bottom-up as GL stores them.
// Decoding and encoding PNG lives here so textures, readback and tools share it.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;  // 1 (grey) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h * c) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
    // Grey is replicated into red, green and blue with opaque alpha.
    Image ToRgba() const;

    // Empty on any malformed input; the PNG's rows are flipped to bottom-up.
    static std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);
    static std::optional<Image> ReadPng(const std::filesystem::path& path);
    // Deterministic output for the same pixels (no timestamps, fixed compression).
    std::vector<std::uint8_t> EncodePng() const;
    bool WritePng(const std::filesystem::path& path) const;
};

}  // namespace resident::host

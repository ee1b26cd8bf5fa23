#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "host/graphics/Image.h"
#include "host/graphics/Texture.h"

namespace resident::host {

// A sampled 2D texture with its pixels kept on the CPU side as well, so
// tools and tests can inspect what was uploaded. Grey images sample as
// (g, g, g, 1).
class Texture2D final : public Texture {
public:
    explicit Texture2D(Image image, std::string name = {});

    static std::unique_ptr<Texture2D> FromPng(std::span<const std::uint8_t> bytes, std::string name = {});
    static std::unique_ptr<Texture2D> LoadPng(const std::filesystem::path& path);
    // The built-in 4x4 plain white texture.
    static Texture2D* white();

    const Image& image() const { return image_; }

private:
    void Upload();
    Image image_;
};

}  // namespace resident::host

#include "host/graphics/Texture2D.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {

Texture2D::Texture2D(Image image, std::string name) : Texture(std::move(name)), image_(std::move(image)) {
    width_ = image_.width;
    height_ = image_.height;
    Upload();
}

void Texture2D::Upload() {
    GraphicsDevice::Get();
    if (!GraphicsDevice::Ready() || image_.empty()) return;
    bool grey = image_.channels == 1;
    glCreateTextures(GL_TEXTURE_2D, 1, &handle_);
    glTextureStorage2D(handle_, 1, grey ? GL_R8 : GL_RGBA8, width_, height_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(handle_, 0, 0, 0, width_, height_, grey ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                        image_.pixels.data());
    if (grey) {
        const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTextureParameteriv(handle_, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glTextureParameteri(handle_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(handle_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(handle_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(handle_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

std::unique_ptr<Texture2D> Texture2D::FromPng(std::span<const std::uint8_t> bytes, std::string name) {
    auto image = Image::DecodePng(bytes);
    if (!image) return nullptr;
    return std::make_unique<Texture2D>(std::move(*image), std::move(name));
}

std::unique_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& path) {
    auto image = Image::ReadPng(path);
    if (!image) return nullptr;
    return std::make_unique<Texture2D>(std::move(*image), path.stem().string());
}

Texture2D* Texture2D::white() {
    GraphicsDevice::Get();  // the device must outlive this static
    static const std::unique_ptr<Texture2D> white = [] {
        Image image(4, 4, 4);
        std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{255});
        return std::make_unique<Texture2D>(std::move(image), "white");
    }();
    return white.get();
}

}  // namespace resident::host

#pragma once

#include <filesystem>

#include "host/graphics/Image.h"
#include "host/graphics/Texture.h"

namespace resident::host {

// An offscreen colour (RGBA8) and depth target cameras can draw into, and
// whose colour can be read back.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, std::string name = {});
    ~RenderTexture() override;

    unsigned framebuffer() const { return framebuffer_; }
    // Binds the target for drawing; false without a GPU.
    bool Bind() const;
    // The colour pixels, bottom row first; an empty image without a GPU.
    Image ReadPixels() const;
    bool WritePng(const std::filesystem::path& path) const;

protected:
    void Teardown() override;

private:
    void ReleaseTargets();
    unsigned framebuffer_ = 0;
    unsigned depth_ = 0;
};

}  // namespace resident::host

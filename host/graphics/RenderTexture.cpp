/*
 * Owns a framebuffer with a colour texture and a depth-stencil buffer, made together in the
 * constructor. A zero framebuffer handle marks a target without GPU storage, and Bind, ReadPixels
 * and WritePng test for it, directly or through each other.
 */
#include "host/graphics/RenderTexture.h"

#include <epoxy/gl.h>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {

RenderTexture::RenderTexture(int width, int height, std::string name) : Texture(std::move(name)) {
    // Set before the early return, so the size can be read even when no storage was made.
    width_ = width;
    height_ = height;
    GraphicsDevice::Get();
    if (!GraphicsDevice::Ready() || width <= 0 || height <= 0) return;
    glCreateTextures(GL_TEXTURE_2D, 1, &handle_);
    glTextureStorage2D(handle_, 1, GL_RGBA8, width, height);
    glTextureParameteri(handle_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(handle_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCreateRenderbuffers(1, &depth_);
    glNamedRenderbufferStorage(depth_, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &framebuffer_);
    glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, handle_, 0);
    glNamedFramebufferRenderbuffer(framebuffer_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

RenderTexture::~RenderTexture() {
    ReleaseTargets();
}

void RenderTexture::Teardown() {
    ReleaseTargets();
    Release();
}

// The handles are zeroed even when the device is not ready, so a destructor running after Teardown
// deletes nothing twice and Bind then returns false.
void RenderTexture::ReleaseTargets() {
    if (GraphicsDevice::Ready()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
    framebuffer_ = 0;
    depth_ = 0;
}

bool RenderTexture::Bind() const {
    if (!framebuffer_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

Image RenderTexture::ReadPixels() const {
    if (!framebuffer_) return {};
    Image out(width_, height_, 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glNamedFramebufferReadBuffer(framebuffer_, GL_COLOR_ATTACHMENT0);
    // glReadPixels reads from the read binding, which stays on this framebuffer afterwards; the
    // draw binding is untouched.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    return out;
}

bool RenderTexture::WritePng(const std::filesystem::path& path) const {
    Image image = ReadPixels();
    return !image.empty() && image.WritePng(path);
}

}  // namespace resident::host

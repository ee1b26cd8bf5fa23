#include "host/graphics/Texture.h"

#include <epoxy/gl.h>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {

Texture::~Texture() {
    Release();
}

void Texture::Release() {
    if (handle_ && GraphicsDevice::Ready()) glDeleteTextures(1, &handle_);
    handle_ = 0;
}

}  // namespace resident::host

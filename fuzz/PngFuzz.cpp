// PNG images come with downloaded content (textures, sprite atlases).
// Arbitrary bytes must give nothing, or an image whose pixel buffer is
// exactly its size; a decoder that believed the header over the data would
// read or write past it here.
#include <cstdint>
#include <cstdlib>

#include "host/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    const auto image = host::Image::DecodePng({data, size});
    if (!image) return 0;
    if (image->empty() || image->channels < 1 || image->channels > 4) std::abort();
    const auto expected = static_cast<std::size_t>(image->width) * image->height * image->channels;
    if (image->pixels.size() != expected) std::abort();
    return 0;
}

// Audio clips come with downloaded content. Arbitrary bytes must be refused
// with invalid data, or decode into a buffer whose layout is consistent and
// whose samples are all finite, so nothing a clip holds can poison the mix.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/Errors.h"
#include "host/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace resident;
    host::AudioBufferPtr buffer;
    try {
        buffer = host::AudioDecoder::Decode({data, size}, "fuzz");
    } catch (const host::InvalidDataError&) {
        return 0;
    }
    if (buffer->channels < 1 || buffer->channels > 8 || buffer->frequency < 1000) std::abort();
    if (buffer->samples.size() % static_cast<std::size_t>(buffer->channels) != 0) std::abort();
    for (float v : buffer->samples)
        if (!std::isfinite(v)) std::abort();
    return 0;
}

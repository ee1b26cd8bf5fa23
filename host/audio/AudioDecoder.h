#pragma once

#include <string>

#include "host/audio/AudioBuffer.h"
#include "host/crypto/Bytes.h"

namespace resident::host {

// The clip formats content uses. Each throws InvalidDataError naming the clip
// and what is wrong with it.
class AudioDecoder {
public:
    // RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits, or 32/64-bit float
    // (also inside the extensible format).
    static AudioBufferPtr DecodeWav(crypto::ByteSpan bytes, std::string name);
    // Ogg Vorbis, every logical section decoded in turn.
    static AudioBufferPtr DecodeOgg(crypto::ByteSpan bytes, std::string name);
    // Either of the two, told apart by the file's signature.
    static AudioBufferPtr Decode(crypto::ByteSpan bytes, std::string name);

    static bool LooksLikeWav(crypto::ByteSpan bytes);
    static bool LooksLikeOgg(crypto::ByteSpan bytes);
};

}  // namespace resident::host

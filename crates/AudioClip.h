#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/audio/AudioBuffer.h"
#include "host/crypto/Bytes.h"
#include "host/object/Object.h"

namespace resident::crates {

// A sound asset: a WAV or Ogg Vorbis file decoded once, when it loads. The
// samples are shared with whatever plays them.
class AudioClip final : public host::Object {
public:
    AudioClip(std::string name, host::AudioBufferPtr buffer) : Object(std::move(name)), buffer_(std::move(buffer)) {}
    // Throws host::InvalidDataError when the bytes are neither a decodable WAV nor Ogg Vorbis file.
    static std::unique_ptr<AudioClip> Decode(std::string name, host::crypto::ByteSpan bytes);
    static std::unique_ptr<AudioClip> FromWav(std::string name, host::crypto::ByteSpan wav);
    static std::unique_ptr<AudioClip> FromOgg(std::string name, host::crypto::ByteSpan ogg);

    int channels() const { return buffer_->channels; }
    int frequency() const { return buffer_->frequency; }
    // Sample frames (one sample per channel each).
    std::int64_t samples() const { return buffer_->frames(); }
    float length() const { return static_cast<float>(buffer_->length()); }
    const host::AudioBufferPtr& buffer() const { return buffer_; }

private:
    host::AudioBufferPtr buffer_;
};

}  // namespace resident::crates

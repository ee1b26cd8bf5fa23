#pragma once

#include <cstdint>
#include <string>

#include "host/crypto/Bytes.h"
#include "host/object/Object.h"

namespace resident::crates {

// A sound read from a PCM WAV file: its format and its sample bytes.
class AudioClip final : public host::Object {
public:
    explicit AudioClip(std::string name) : Object(std::move(name)) {}
    // Throws host::InvalidDataError when the bytes are not a PCM WAV file.
    static std::unique_ptr<AudioClip> FromWav(std::string name, host::crypto::ByteSpan wav);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int bitsPerSample() const { return bitsPerSample_; }
    std::int64_t samples() const;
    float length() const;
    const host::crypto::ByteVector& data() const { return data_; }

private:
    int channels_ = 0;
    int frequency_ = 0;
    int bitsPerSample_ = 0;
    host::crypto::ByteVector data_;
};

}  // namespace resident::crates

#include "crates/AudioClip.h"

#include <cstring>

#include "host/Errors.h"

namespace resident::crates {

namespace {

std::uint32_t Le(host::crypto::ByteSpan b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, host::crypto::ByteSpan wav) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        throw host::InvalidDataError("audio clip \"" + name + "\" is not a WAV file");
    auto clip = std::make_unique<AudioClip>(name);
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::uint32_t size = Le(wav, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > wav.size() - body) break;
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (Le(wav, body, 2) != 1) throw host::InvalidDataError("audio clip \"" + name + "\" is not PCM");
            clip->channels_ = static_cast<int>(Le(wav, body + 2, 2));
            clip->frequency_ = static_cast<int>(Le(wav, body + 4, 4));
            clip->bitsPerSample_ = static_cast<int>(Le(wav, body + 14, 2));
            haveFormat = clip->channels_ > 0 && clip->frequency_ > 0 && clip->bitsPerSample_ > 0;
        } else if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            clip->data_.assign(wav.begin() + static_cast<std::ptrdiff_t>(body),
                               wav.begin() + static_cast<std::ptrdiff_t>(body + size));
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat) throw host::InvalidDataError("audio clip \"" + name + "\" has no usable format chunk");
    return clip;
}

std::int64_t AudioClip::samples() const {
    const int frame = channels_ * (bitsPerSample_ / 8);
    return frame > 0 ? static_cast<std::int64_t>(data_.size()) / frame : 0;
}

float AudioClip::length() const {
    return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.0f;
}

}  // namespace resident::crates

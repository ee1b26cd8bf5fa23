/*
 * Decodes WAV and Ogg Vorbis data held in memory into interleaved float samples. Decode picks the
 * format by its signature. The WAV path walks the chunks, checks the format and converts sample by
 * sample; the Ogg path lets libvorbisfile read the bytes through callbacks and gathers its blocks.
 * Data that can't be used ends in Fail, which throws InvalidDataError with the clip's name, so a
 * caller never gets a partly decoded buffer.
 */
#include "host/audio/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <vorbis/vorbisfile.h>

#include "host/Errors.h"

namespace resident::host {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A clip longer than this is not a sound effect or a music loop but a broken header.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 28;

// Reads a little-endian number of up to four bytes, lowest byte first: 44 AC 00 00 gives 0xAC44,
// which is 44100. There is no range check, so callers make sure that the bytes exist.
std::uint32_t Le(crypto::ByteSpan b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
    throw InvalidDataError("audio clip \"" + name + "\" " + why);
}

struct WavFormat {
    std::uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
};

// What passes here is relied on later without another check: at least one channel, so dividing by
// it is defined, and a sample width that is a whole number of bytes SampleAt can convert.
WavFormat ReadFormat(crypto::ByteSpan chunk, const std::string& name) {
    if (chunk.size() < 16) Fail(name, "has a format chunk shorter than 16 bytes");
    WavFormat f;
    f.tag = static_cast<std::uint16_t>(Le(chunk, 0, 2));
    f.channels = static_cast<int>(Le(chunk, 2, 2));
    f.frequency = static_cast<int>(Le(chunk, 4, 4));
    // Offsets 8 to 13 hold the byte rate and block size, which follow from the other fields and
    // are not read.
    f.bits = static_cast<int>(Le(chunk, 14, 2));
    // The extensible form names the real encoding in the first two bytes of its sub-format GUID.
    if (f.tag == kFormatExtensible) {
        if (chunk.size() < 26) Fail(name, "has a truncated extensible format chunk");
        f.tag = static_cast<std::uint16_t>(Le(chunk, 24, 2));
    }
    if (f.channels <= 0 || f.channels > 8) Fail(name, "has " + std::to_string(f.channels) + " channels");
    // A stored rate too large for int turns negative in the cast and is refused by the lower
    // bound.
    if (f.frequency < 1000 || f.frequency > 384000) Fail(name, "has a sample rate of " + std::to_string(f.frequency));
    const bool pcm = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool real = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!pcm && !real)
        Fail(name, "uses an encoding this player does not decode (format " + std::to_string(f.tag) + ", " +
                       std::to_string(f.bits) + " bits)");
    return f;
}

// A float file may hold NaN or infinity, which would poison everything mixed with it.
float Finite(double v) {
    // Values beyond full scale are kept up to 8 either way. The clamp comes before the cast
    // because a huge double may not fit into a float.
    return std::isfinite(v) ? static_cast<float>(std::clamp(v, -8.0, 8.0)) : 0.0f;
}

// Needs bits / 8 readable bytes at p and a format that passed ReadFormat. Integers are divided by
// half their range, so the lowest value becomes exactly -1 and the highest stays just below 1.
float SampleAt(const std::uint8_t* p, const WavFormat& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            // Copied with memcpy because a sample may start at an address that is not aligned for
            // its type.
            std::memcpy(&v, p, 4);
            return Finite(v);
        }
        double v;
        std::memcpy(&v, p, 8);
        return Finite(v);
    }
    switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128, unlike the wider ones: 0 gives
            // -1 and 128 gives 0.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
        case 24: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign from bit 23: FF FF FF reads as 16777215 and becomes -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            const auto v =
                static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
            return static_cast<float>(static_cast<double>(v) / 2147483648.0);
        }
    }
}

// Ogg data read from memory by libvorbisfile's callbacks.
struct MemoryReader {
    crypto::ByteSpan bytes;
    // Never passes the end of bytes, as Read and Seek both keep it in range; the subtraction in
    // Read depends on that.
    std::size_t at = 0;

    static std::size_t Read(void* out, std::size_t size, std::size_t count, void* self) {
        auto& r = *static_cast<MemoryReader*>(self);
        if (size == 0) return 0;
        // Works like fread and hands out whole items only. At the end of the data this gives 0,
        // which libvorbisfile takes as end of file.
        const std::size_t n = std::min(count, (r.bytes.size() - r.at) / size);
        std::memcpy(out, r.bytes.data() + r.at, n * size);
        r.at += n * size;
        return n;
    }
    static int Seek(void* self, ogg_int64_t offset, int whence) {
        auto& r = *static_cast<MemoryReader*>(self);
        const auto size = static_cast<ogg_int64_t>(r.bytes.size());
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r.at) : size;
        const ogg_int64_t to = base + offset;
        // The end itself is a valid target, since libvorbisfile seeks there to learn the length. A
        // refused seek leaves the position alone.
        if (to < 0 || to > size) return -1;
        r.at = static_cast<std::size_t>(to);
        return 0;
    }
    static long Tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
};

// Owns the libvorbisfile state for one decode. That state keeps a pointer to reader_, so the
// object can't be copied, and the bytes behind the span must outlive it.
class VorbisFile {
public:
    VorbisFile(crypto::ByteSpan bytes, const std::string& name) : reader_{bytes} {
        // The close callback is null because the memory belongs to the caller.
        const ov_callbacks callbacks{MemoryReader::Read, MemoryReader::Seek, nullptr, MemoryReader::Tell};
        const int opened = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks);
        // Throwing from the constructor skips the destructor, so ov_clear there runs just for
        // streams that opened.
        if (opened != 0) Fail(name, "is not an Ogg Vorbis stream (error " + std::to_string(opened) + ")");
    }
    ~VorbisFile() { ov_clear(&file_); }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    OggVorbis_File* get() { return &file_; }

private:
    MemoryReader reader_;
    OggVorbis_File file_{};
};

}  // namespace

// Bytes 4 to 7 hold the file size, which is not compared.
bool AudioDecoder::LooksLikeWav(crypto::ByteSpan bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Shows only that the container is Ogg. Another codec inside it passes here and is refused when
// VorbisFile opens it.
bool AudioDecoder::LooksLikeOgg(crypto::ByteSpan bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

AudioBufferPtr AudioDecoder::DecodeWav(crypto::ByteSpan wav, std::string name) {
    if (!LooksLikeWav(wav)) Fail(name, "is not a WAV file");
    std::optional<WavFormat> format;
    crypto::ByteSpan data;
    bool haveData = false;
    // Chunks start after the 12-byte RIFF header, each with a four-letter name and a four-byte
    // size.
    std::size_t at = 12;
    while (at + 8 <= wav.size()) {
        const std::uint32_t size = Le(wav, at + 4, 4);
        const std::size_t body = at + 8;
        // A writer that never patched the sizes leaves the data chunk running to the end of the file.
        const std::size_t available = std::min<std::size_t>(size, wav.size() - body);
        if (std::memcmp(wav.data() + at, "fmt ", 4) == 0) {
            format = ReadFormat(wav.subspan(body, available), name);
        } else if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            // Only the place is noted here and decoding waits until the walk is over, so the data
            // chunk may come before the format chunk.
            data = wav.subspan(body, available);
            haveData = true;
        }
        if (size > wav.size() - body) break;
        // Chunks are padded to an even length: a size of 5 moves 6 bytes past the body.
        at = body + size + (size & 1);
    }
    if (!format) Fail(name, "has no format chunk");
    if (!haveData) Fail(name, "has no data chunk");
    const std::size_t width = static_cast<std::size_t>(format->bits / 8);
    const std::size_t count = data.size() / width;
    // The limit counts the samples of all channels together; 2^28 is about 50 minutes of stereo at
    // 44100 Hz.
    if (static_cast<std::int64_t>(count) > kMaxSamples) Fail(name, "is too long");
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->name = std::move(name);
    buffer->channels = format->channels;
    buffer->frequency = format->frequency;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, of which 2 frames or 4
    // samples are kept.
    const std::size_t frames = count / static_cast<std::size_t>(format->channels);
    buffer->samples.resize(frames * static_cast<std::size_t>(format->channels));
    for (std::size_t i = 0; i < buffer->samples.size(); ++i)
        buffer->samples[i] = SampleAt(data.data() + i * width, *format);
    return buffer;
}

AudioBufferPtr AudioDecoder::DecodeOgg(crypto::ByteSpan bytes, std::string name) {
    if (!LooksLikeOgg(bytes)) Fail(name, "is not an Ogg file");
    VorbisFile file(bytes, name);
    const vorbis_info* info = ov_info(file.get(), -1);
    if (!info || info->channels <= 0 || info->channels > 8 || info->rate < 1000)
        Fail(name, "has an unusable Vorbis header");
    auto buffer = std::make_shared<AudioBuffer>();
    // The name has moved into the buffer, so failures from here on must take it from there.
    buffer->name = std::move(name);
    buffer->channels = info->channels;
    buffer->frequency = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Gives at most 4096 frames per call as one array per channel, in memory that
        // libvorbisfile owns and reuses, so they are copied out before the next call. 0 marks the
        // end of the stream.
        const long frames = ov_read_float(file.get(), &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the stream; decoding goes on after it
        if (frames < 0) Fail(buffer->name, "has a damaged Vorbis stream (error " + std::to_string(frames) + ")");
        // Chained streams may change their layout; every section is mixed down to the first one's.
        const vorbis_info* current = ov_info(file.get(), section);
        const int channels = current ? current->channels : buffer->channels;
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < buffer->channels; ++c)
                buffer->samples.push_back(Finite(pcm[std::min(c, channels - 1)][f]));
        // Checked after each block, so an overlong stream stops early and not after it has filled
        // memory.
        if (static_cast<std::int64_t>(buffer->samples.size()) > kMaxSamples) Fail(buffer->name, "is too long");
    }
    return buffer;
}

AudioBufferPtr AudioDecoder::Decode(crypto::ByteSpan bytes, std::string name) {
    // The name is moved only in the branch that returns, so Fail below still has it.
    if (LooksLikeOgg(bytes)) return DecodeOgg(bytes, std::move(name));
    if (LooksLikeWav(bytes)) return DecodeWav(bytes, std::move(name));
    Fail(name, "is neither a WAV nor an Ogg Vorbis file");
}

}  // namespace resident::host

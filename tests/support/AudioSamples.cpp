/*
 * Makes test sounds and measures what became of them. Tone produces interleaved float samples,
 * WavBytes and OggBytes encode them in memory, and WriteFile puts the bytes on disk. ReadStereo
 * takes raw stereo floats back in, and Rms and ToneLevel judge a time window of them. Both
 * measures expect two interleaved channels, so frame i starts at index 2 * i.
 */
#include "support/AudioSamples.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace resident::host::test {

namespace {

// Writes the lowest bytes first, as WAV needs: 0x1234 with width 2 becomes 34 12. A width above 4
// would shift beyond the value.
void Put(crypto::ByteVector& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The page points into memory of the ogg stream, so its bytes are copied before the next call on
// that stream.
void Append(crypto::ByteVector& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Gives a frame index, not a position in the data: 0.5 s at 48000 Hz is 24000. Negative times
// become 0, and the upper clamp keeps a huge "until the end" convertible to an integer.
std::size_t Index(const Samples& s, double t) {
    return static_cast<std::size_t>(std::clamp(t, 0.0, 1e9) * s.frequency);
}

}  // namespace

Samples Tone(double hertz, double seconds, int frequency, int channels, float amplitude) {
    Samples s{frequency, channels, {}};
    // A fraction of a frame is cut off. Half a second at 44100 Hz gives 22050 frames, and in
    // stereo 44100 floats.
    const auto frames = static_cast<std::size_t>(seconds * frequency);
    s.data.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hertz * i / frequency));
        for (int c = 0; c < channels; ++c) s.data.push_back(v);
    }
    return s;
}

// Accepts 8, 16 or 24 bits as integer samples and 32 bits as float.
crypto::ByteVector WavBytes(const Samples& samples, int bits) {
    const bool real = bits == 32;
    const int width = bits / 8;
    const auto dataSize = static_cast<std::uint32_t>(samples.data.size() * static_cast<std::size_t>(width));
    crypto::ByteVector out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    Put(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    // Format tag 3 marks float samples and 1 integer PCM.
    Put(out, real ? 3 : 1, 2);
    Put(out, static_cast<std::uint32_t>(samples.channels), 2);
    Put(out, static_cast<std::uint32_t>(samples.frequency), 4);
    // Bytes per second: 44100 Hz in 16-bit stereo gives 176400, and the frame size on the next
    // line is then 4.
    Put(out, static_cast<std::uint32_t>(samples.frequency * samples.channels * width), 4);
    Put(out, static_cast<std::uint32_t>(samples.channels * width), 2);
    Put(out, static_cast<std::uint32_t>(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, dataSize, 4);
    for (float v : samples.data) {
        // Integer formats are clamped because 1.5 * 32767 would not fit into 16 bits; float
        // samples may exceed 1 and are kept.
        const float c = bits == 32 ? v : std::clamp(v, -1.0f, 1.0f);
        switch (bits) {
            case 8:
                // 8-bit WAV is unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
                out.push_back(static_cast<std::uint8_t>(std::lround(c * 127.0f) + 128));
                break;
            case 16:
                Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))), 2);
                break;
            case 24:
                // Put keeps the low three bytes of the two's complement: -1 becomes -8388607 and
                // is written as 01 00 80.
                Put(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(c * 8388607.0f))), 3);
                break;
            default: {
                std::uint32_t raw;
                std::memcpy(&raw, &c, 4);
                Put(out, raw, 4);
            }
        }
    }
    return out;
}

crypto::ByteVector OggBytes(const Samples& samples) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, samples.channels, samples.frequency, 0.4f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    crypto::ByteVector out;
    ogg_packet header, commentPacket, codebook;
    // A Vorbis stream must open with these three packets in this order. The flush below ends their
    // last page, so that audio starts on a new one.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const std::size_t frames = samples.data.size() / static_cast<std::size_t>(samples.channels);
    constexpr std::size_t kChunk = 1024;
    for (std::size_t at = 0;; at += kChunk) {
        // The inner minimum stops the unsigned subtraction from wrapping. With 2500 frames the
        // chunks are 1024, 1024, 452 and then 0, which ends the loop.
        const std::size_t n = std::min(kChunk, frames - std::min(frames, at));
        if (n == 0) {
            // Writing zero frames tells the encoder that the input is over, so it can release its
            // last blocks.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one array per channel, so the interleaved samples are separated
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t f = 0; f < n; ++f)
                for (int c = 0; c < samples.channels; ++c)
                    buffer[c][f] =
                        samples
                            .data[(at + f) * static_cast<std::size_t>(samples.channels) + static_cast<std::size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
        // Leaving comes after the drain above, since the end mark itself still yields packets.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    // The info goes last because the encoder state was set up on it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Creates missing parent folders and replaces an existing file; the data is flushed when the
// stream closes on return.
void WriteFile(const std::filesystem::path& path, crypto::ByteSpan bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file has no header, so the caller must know the rate, and the floats are read in the
// machine's own byte order.
Samples ReadStereo(const std::filesystem::path& path, int frequency) {
    std::ifstream in(path, std::ios::binary);
    Samples s{frequency, 2, {}};
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    // Bytes at the end that don't fill a float are left out.
    s.data.resize(size / sizeof(float));
    in.read(reinterpret_cast<char*>(s.data.data()), static_cast<std::streamsize>(s.data.size() * sizeof(float)));
    return s;
}

// Averages over both channels together. Times past the end are cut to the data, and an empty
// window gives 0. A steady sine of amplitude 0.5 measures about 0.354.
double Rms(const Samples& stereo, double from, double to) {
    const std::size_t a = std::min(Index(stereo, from), stereo.data.size() / 2);
    const std::size_t b = std::min(Index(stereo, to), stereo.data.size() / 2);
    if (b <= a) return 0;
    double sum = 0;
    for (std::size_t i = a * 2; i < b * 2; ++i) sum += static_cast<double>(stereo.data[i]) * stereo.data[i];
    return std::sqrt(sum / static_cast<double>((b - a) * 2));
}

// Correlates the left channel with a cosine and a sine of the wanted pitch, so the phase of the
// tone doesn't matter. Other pitches largely cancel out if the window spans many cycles.
double ToneLevel(const Samples& stereo, double hertz, double from, double to) {
    const std::size_t a = std::min(Index(stereo, from), stereo.data.size() / 2);
    const std::size_t b = std::min(Index(stereo, to), stereo.data.size() / 2);
    if (b <= a) return 0;
    double re = 0, im = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / stereo.frequency;
        re += stereo.data[i * 2] * std::cos(phase);
        im += stereo.data[i * 2] * std::sin(phase);
    }
    // A matching sine averages to half its amplitude against the reference, hence the factor 2:
    // amplitude 0.5 over n frames sums to 0.25 n and comes out as 0.5.
    return 2 * std::hypot(re, im) / static_cast<double>(b - a);
}

}  // namespace resident::host::test

// Decoding the clip formats content ships: every WAV sample width, Ogg Vorbis,
// and refusals that name the clip.
#include <gtest/gtest.h>

#include <cmath>

#include "host/Errors.h"
#include "host/audio/AudioDecoder.h"
#include "support/AudioSamples.h"

namespace resident::host {

namespace {

using test::Samples;
using test::Tone;

// Largest difference between two sample sequences over their common length.
float MaxError(const std::vector<float>& a, const std::vector<float>& b) {
    // Samples past the shorter length are ignored and an empty input gives 0, so callers must
    // check the length separately.
    float worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

}  // namespace

TEST(AudioDecoder, ReadsEveryWavSampleWidth) {
    const Samples tone = Tone(440, 0.1, 22050, 2);
    struct Case {
        int bits;
        float tolerance;
    };
    // The tolerances follow the sample step: about 1/128 for 8 bits, 1/32768 for 16 and 1/8388608
    // for 24. The 32-bit samples are floats and must come back exactly.
    for (const Case c : {Case{8, 0.01f}, Case{16, 1e-4f}, Case{24, 1e-6f}, Case{32, 0.0f}}) {
        auto buffer = AudioDecoder::DecodeWav(test::WavBytes(tone, c.bits), "tone");
        EXPECT_EQ(buffer->channels, 2) << c.bits;
        EXPECT_EQ(buffer->frequency, 22050) << c.bits;
        // Samples of the two channels are interleaved, so a frame takes two values.
        EXPECT_EQ(buffer->frames(), static_cast<std::int64_t>(tone.data.size() / 2)) << c.bits;
        EXPECT_LE(MaxError(buffer->samples, tone.data), c.tolerance) << c.bits;
    }
}

TEST(AudioDecoder, NonFiniteFloatSamplesBecomeSilence) {
    // The bad values sit between good ones, which shows that they are replaced in place and the
    // neighbours keep their values and positions.
    test::Samples odd{8000, 1, {0.25f, std::nanf(""), INFINITY, -0.5f}};
    auto buffer = AudioDecoder::DecodeWav(test::WavBytes(odd, 32), "odd");
    EXPECT_EQ(buffer->samples, (std::vector<float>{0.25f, 0.0f, 0.0f, -0.5f}));
}

TEST(AudioDecoder, ReadsOggVorbisAndTellsTheFormatsApart) {
    const Samples tone = Tone(1000, 0.5, 44100, 1);
    const auto ogg = test::OggBytes(tone);
    auto buffer = AudioDecoder::Decode(ogg, "music");
    EXPECT_EQ(buffer->channels, 1);
    EXPECT_EQ(buffer->frequency, 44100);
    EXPECT_NEAR(buffer->length(), 0.5, 0.01);
    // Lossy, but the tone is the tone: compare its level in the middle, away from the codec's edges.
    Samples decoded{44100, 1, buffer->samples};
    // The level is measured on stereo data, so each mono value is written twice, once for each
    // channel.
    Samples asStereo{44100, 2, {}};
    for (float v : decoded.data) asStereo.data.insert(asStereo.data.end(), {v, v});
    EXPECT_NEAR(test::ToneLevel(asStereo, 1000, 0.1, 0.4), 0.5, 0.05);
    // The same entry point gets WAV bytes here, so the format must be recognised from the content.
    EXPECT_EQ(AudioDecoder::Decode(test::WavBytes(tone), "effect")->frequency, 44100);
}

TEST(AudioDecoder, RefusesWhatItCannotPlayNamingTheClip) {
    auto wav = test::WavBytes(Tone(440, 0.01, 8000, 1));
    auto adpcm = wav;
    // The 12-byte file header and the 8-byte chunk header put the format tag at byte 20, low byte
    // first.
    adpcm[20] = 2;  // format tag: ADPCM
    auto noData = wav;
    // The format chunk's 16 bytes of content end at byte 36, where the name of the next chunk
    // starts.
    noData[36] = 'x';  // the "data" chunk renamed
    auto ogg = test::OggBytes(Tone(440, 0.1, 8000, 1));
    // The first 40 bytes still carry the Ogg signature, so the data is taken for Ogg and then
    // fails in the Vorbis decoder, with a different message from plain text.
    auto brokenOgg = crypto::ByteVector(ogg.begin(), ogg.begin() + 40);

    struct Case {
        const char* what;
        crypto::ByteVector bytes;
        const char* message;
    };
    // The truncated entry stops at byte 30, ten bytes into the format chunk's content. The first
    // column is also passed as the clip name, and the loop looks for it in quotes in each message.
    const Case cases[] = {
        {"text", crypto::ToByteVector("not audio at all"), "neither a WAV nor an Ogg Vorbis file"},
        {"adpcm", adpcm, "does not decode (format 2"},
        {"nodata", noData, "has no data chunk"},
        {"truncated", crypto::ByteVector(wav.begin(), wav.begin() + 30), "format chunk"},
        {"brokenogg", brokenOgg, "not an Ogg Vorbis stream"},
    };
    for (const Case& c : cases) {
        try {
            AudioDecoder::Decode(c.bytes, c.what);
            ADD_FAILURE() << c.what << " decoded";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.what + "\""), std::string::npos) << e.what();
        }
    }
}

}  // namespace resident::host

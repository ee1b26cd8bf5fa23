// The mixer as the output device hears it: gains, fades, delays, loops and
// clips at other rates, measured on the rendered samples.
#include <gtest/gtest.h>

#include "host/audio/Mixer.h"
#include "support/AudioSamples.h"

namespace resident::host {

namespace {

constexpr int kRate = 48000;

AudioBufferPtr Clip(double hertz, double seconds, int rate = kRate) {
    // Mono at amplitude 0.5, so a voice at full gain measures 0.5 in the tests below and any other
    // level is 0.5 times the gain.
    auto tone = test::Tone(hertz, seconds, rate, 1, 0.5f);
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->channels = 1;
    buffer->frequency = rate;
    buffer->samples = std::move(tone.data);
    return buffer;
}

// Renders `seconds` in uneven slices, as frames of different lengths would.
test::Samples Render(Mixer& mixer, double seconds) {
    test::Samples out{kRate, 2, std::vector<float>(static_cast<std::size_t>(seconds * kRate) * 2)};
    std::size_t at = 0;
    std::size_t slice = 300;
    while (at < out.data.size()) {
        // Counts samples, not frames: 300 frames are 600 interleaved stereo samples. The last
        // slice shrinks to what is left, which is still an even number, so no call gets half a
        // frame.
        const std::size_t n = std::min(slice * 2, out.data.size() - at);
        mixer.Render(std::span<float>(out.data).subspan(at, n));
        at += n;
        slice = slice == 300 ? 1111 : 300;
    }
    return out;
}

}  // namespace

TEST(Mixer, CategoryVolumesAndBusesScaleOnlyTheirOwnVoices) {
    Mixer mixer(kRate);
    mixer.Play({.clip = Clip(500, 1), .category = "SFX"});
    mixer.Play({.clip = Clip(1500, 1), .category = "Music", .bus = Mixer::Bus::Music});
    mixer.SetCategoryVolume("SFX", 0.5f);
    auto first = Render(mixer, 0.5);
    EXPECT_NEAR(test::ToneLevel(first, 500, 0, 0.5), 0.25, 0.01);
    EXPECT_NEAR(test::ToneLevel(first, 1500, 0, 0.5), 0.5, 0.01);
    EXPECT_FLOAT_EQ(mixer.CategoryVolume("SFX"), 0.5f);
    EXPECT_FLOAT_EQ(mixer.CategoryVolume("never set"), 1.0f);

    // Both clips last 1 s and half of that is already rendered, so the new gain has to reach a
    // voice that is playing.
    mixer.SetBusGain(Mixer::Bus::Music, 0);
    auto second = Render(mixer, 0.5);
    EXPECT_NEAR(test::ToneLevel(second, 500, 0, 0.5), 0.25, 0.01);
    EXPECT_LT(test::ToneLevel(second, 1500, 0, 0.5), 1e-4);
}

TEST(Mixer, AFadeOutFallsToSilenceAndEndsTheVoice) {
    Mixer mixer(kRate);
    const auto voice = mixer.Play({.clip = Clip(1000, 5), .fadeIn = 0.2});
    auto start = Render(mixer, 0.4);
    // Over the first 0.05 s of a 0.2 s fade the gain averages 0.125, a level of about 0.06.
    EXPECT_LT(test::ToneLevel(start, 1000, 0, 0.05), 0.1) << "fades in from silence";
    EXPECT_NEAR(test::ToneLevel(start, 1000, 0.25, 0.4), 0.5, 0.01);

    mixer.Stop(voice, 0.5);
    EXPECT_TRUE(mixer.IsStopping(voice));
    auto fade = Render(mixer, 1.0);
    const double early = test::ToneLevel(fade, 1000, 0.0, 0.1);
    // The window is centred on 0.4 s of a 0.5 s fade: the gain there is 1 - 0.4 / 0.5 = 0.2, and
    // 0.2 * 0.5 gives 0.1.
    const double late = test::ToneLevel(fade, 1000, 0.35, 0.45);
    EXPECT_GT(early, 0.35);
    EXPECT_NEAR(late, 0.1, 0.01) << "halfway down the last fifth";
    EXPECT_GT(late, 0.0);
    EXPECT_LT(test::Rms(fade, 0.5, 1.0), 1e-6);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, DelaysLoopsAndOtherRates) {
    Mixer mixer(kRate);
    mixer.Play({.clip = Clip(800, 0.2), .delay = 0.3});
    // 2000 Hz for 0.1 s is 200 whole cycles, so the loop joins without a jump in the waveform.
    mixer.Play({.clip = Clip(2000, 0.1), .loop = true});
    // A 24 kHz clip plays at its own pitch and length.
    mixer.Play({.clip = Clip(440, 0.5, 24000), .delay = 1.0});
    auto out = Render(mixer, 2.0);
    EXPECT_LT(test::ToneLevel(out, 800, 0.0, 0.29), 5e-3);
    EXPECT_NEAR(test::ToneLevel(out, 800, 0.31, 0.49), 0.5, 0.02);
    EXPECT_LT(test::ToneLevel(out, 800, 0.51, 0.9), 5e-3);
    EXPECT_NEAR(test::ToneLevel(out, 2000, 1.5, 1.9), 0.5, 0.02) << "the loop goes on";
    // The clip holds 12000 samples. Played one per output frame they would sound at 880 Hz and end
    // at 1.25 s.
    EXPECT_NEAR(test::ToneLevel(out, 440, 1.05, 1.45), 0.5, 0.02);
    EXPECT_LT(test::ToneLevel(out, 440, 1.55, 1.95), 5e-3);
    EXPECT_EQ(mixer.voiceCount(), 1u);
}

}  // namespace resident::host

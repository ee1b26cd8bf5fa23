// The mixer: 32 voices mixed for one second of 48 kHz stereo, in the device's
// 1024-frame blocks, against the real-time budget of that one second. The
// voices play 44.1 kHz clips, so every sample is resampled; a second run
// with clips at the output rate shows the cost of that.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "host/audio/Mixer.h"

namespace resident {

namespace {

constexpr int kVoices = 32;
constexpr int kRate = 48000;
constexpr int kBlock = 1024;

host::AudioBufferPtr Clip(int rate, double hertz) {
    auto buffer = std::make_shared<host::AudioBuffer>();
    buffer->channels = 2;
    buffer->frequency = rate;
    const int frames = rate * 2;
    buffer->samples.resize(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * hertz * i / rate));
        buffer->samples[static_cast<std::size_t>(i) * 2] = v;
        buffer->samples[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return buffer;
}

void MixOneSecond(benchmark::State& state, int clipRate) {
    host::Mixer mixer(kRate);
    const char* categories[] = {"SFX", "UI", "Music"};
    for (int v = 0; v < kVoices; ++v)
        mixer.Play({.clip = Clip(clipRate, 200.0 + 37 * v),
                    .volume = 0.8f,
                    .category = categories[v % 3],
                    .loop = true,
                    .fadeIn = v % 4 == 0 ? 0.5 : 0.0});
    std::vector<float> block(kBlock * host::Mixer::kChannels);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            mixer.Render(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRate * kVoices);
}

void BM_Mix32VoicesResampled(benchmark::State& state) {
    MixOneSecond(state, 44100);
}
BENCHMARK(BM_Mix32VoicesResampled)->Unit(benchmark::kMillisecond);

void BM_Mix32VoicesAtOutputRate(benchmark::State& state) {
    MixOneSecond(state, kRate);
}
BENCHMARK(BM_Mix32VoicesAtOutputRate)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        // Times are in milliseconds; the budget is the one second of audio each iteration makes.
        for (const char* name : {"BM_Mix32VoicesResampled", "BM_Mix32VoicesAtOutputRate"})
            if (const auto* f = r.Find(name))
                std::printf("%s: CPU time / audio time = %.4f\n", name, f->cpuTime / 1000.0);
    });
}

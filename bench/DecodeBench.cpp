// Decode of a 64 MiB main-logic image, gzip-compressed and split in three
// parts, against a zlib streaming inflate of the same member into a buffer
// of the same size. Prints Decode's time as a ratio of zlib's.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "downloads/HotfixDllParts.h"
#include "host/crypto/Gzip.h"
#include "host/crypto/GzipInflater.h"

namespace resident {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kestrel::Utility::Tools::HotfixDllParts;

constexpr std::size_t kImageSize = 64u << 20;

// Compresses about as well as a managed assembly: repeated names and tokens
// with varying numbers in between.
Bytes MakeImage() {
    static const char* words[] = {"System", "Collections", "Generic", "get_", "set_",   "Invoke", "Game",
                                  "Hotfix", "Battle",      "Skill",   "Buff", "Damage", "Update", "<>c__DisplayClass",
                                  "Task",   "List`1"};
    std::mt19937 random(42);
    Bytes image;
    image.reserve(kImageSize);
    while (image.size() < kImageSize) {
        const char* w = words[random() % 16];
        image.insert(image.end(), w, w + std::char_traits<char>::length(w));
        for (int i = 0; i < 3; ++i) image.push_back(static_cast<std::uint8_t>(random()));
    }
    image.resize(kImageSize);
    return image;
}

struct Fixture {
    Bytes image = MakeImage();
    Bytes gzip = host::crypto::GzipCompress(image);
    std::vector<Bytes> parts = [this] {
        std::size_t third = gzip.size() / 3;
        return std::vector<Bytes>{Bytes(gzip.begin(), gzip.begin() + static_cast<std::ptrdiff_t>(third)),
                                  Bytes(gzip.begin() + static_cast<std::ptrdiff_t>(third),
                                        gzip.begin() + static_cast<std::ptrdiff_t>(2 * third)),
                                  Bytes(gzip.begin() + static_cast<std::ptrdiff_t>(2 * third), gzip.end())};
    }();
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_Decode(benchmark::State& state) {
    auto& data = Data();
    for (auto _ : state) {
        Bytes image = HotfixDllParts::Decode(data.parts);
        benchmark::DoNotOptimize(image.data());
        if (image.size() != kImageSize) state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

// The peer is the host's zlib stream inflater, fed in 64 KiB pieces and
// copying its output into a buffer allocated up front, as a streaming reader would.
void BM_ZlibStreamingInflate(benchmark::State& state) {
    auto& data = Data();
    for (auto _ : state) {
        Bytes image(kImageSize);
        std::size_t written = 0;
        host::crypto::GzipInflater inflater([&](host::crypto::ByteSpan piece) {
            std::copy(piece.begin(), piece.end(), image.begin() + static_cast<std::ptrdiff_t>(written));
            written += piece.size();
        });
        host::crypto::ByteSpan input(data.gzip);
        for (std::size_t offset = 0; offset < input.size(); offset += 64 * 1024)
            inflater.Feed(input.subspan(offset, std::min<std::size_t>(64 * 1024, input.size() - offset)));
        if (inflater.Finish() != host::crypto::InflateState::Finished || written != kImageSize)
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}

BENCHMARK(BM_Decode)->MinTime(1.0);
BENCHMARK(BM_ZlibStreamingInflate)->MinTime(1.0);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "decode 64 MiB", "BM_Decode", "BM_ZlibStreamingInflate");
    });
}

// Reading the asset list at start-up: decoding the binary entries and
// building the key index, beside nlohmann-json parsing the same entries
// written as JSON (no index), at 10 k, 100 k and 1 M entries so the growth
// shows. Only the building is timed; tearing the result down is a row of
// its own, since a start-up pays it only when the list is replaced.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"
#include "resources/AssetInfoList.h"

namespace resident {

namespace {

struct Fixture {
    explicit Fixture(std::size_t count) {
        std::vector<AssetInfo> entries;
        entries.reserve(count);
        json = "[";
        for (std::size_t i = 0; i < count; ++i) {
            AssetInfo info;
            info.Name = "asset_" + std::to_string(i);
            info.Ex = i % 3 == 0 ? ".prefab" : ".png";
            info.Dir = "Assets/zPak/UI/Folder" + std::to_string(i % 200);
            info.UIAtlas = i % 7 == 0;
            if (i) json += ',';
            json += R"({"Name":")" + *info.Name + R"(","Ex":")" + *info.Ex + R"(","Dir":")" + *info.Dir +
                    R"(","UIAtlas":)" + (info.UIAtlas ? "true" : "false") + "}";
            entries.push_back(std::move(info));
        }
        json += "]";
        binary = AssetInfoList::Encode(entries);
    }
    host::crypto::ByteVector binary;
    std::string json;
};

Fixture& Data(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[count];
    if (!fixture) fixture = std::make_unique<Fixture>(count);
    return *fixture;
}

// What the resource manager keeps from one list: the index and the keys of
// its sprite atlases.
struct Indexes {
    AssetInfoList::Index all;
    AssetInfoList::Index uiAtlas;
};

Indexes Build(const host::crypto::ByteSpan bytes) {
    auto all = AssetIndex::Read(bytes);
    auto uiAtlas = all->OnlyUIAtlas();
    return {std::move(*all), std::move(uiAtlas)};
}

void BM_AssetListDecodeAndIndex(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto& data = Data(count);
    for (auto _ : state) {
        auto built = std::make_unique<Indexes>(Build(data.binary));
        if (built->all.size() != 3 * count) state.SkipWithError("wrong key count");
        benchmark::DoNotOptimize(built.get());
        state.PauseTiming();
        built.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_AssetListTeardown(benchmark::State& state) {
    auto& data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto built = std::make_unique<Indexes>(Build(data.binary));
        state.ResumeTiming();
        built.reset();
    }
}

void BM_JsonParse(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto& data = Data(count);
    for (auto _ : state) {
        auto parsed = std::make_unique<nlohmann::json>(nlohmann::json::parse(data.json));
        if (parsed->size() != count) state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(parsed.get());
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_JsonTeardown(benchmark::State& state) {
    auto& data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto parsed = std::make_unique<nlohmann::json>(nlohmann::json::parse(data.json));
        state.ResumeTiming();
        parsed.reset();
    }
}

BENCHMARK(BM_AssetListDecodeAndIndex)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
// Freeing the arena takes microseconds; timing it until it adds up to the
// usual half second would build the index a million times.
BENCHMARK(BM_AssetListTeardown)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(5);
BENCHMARK(BM_JsonParse)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_JsonTeardown)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(5);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        for (const char* n : {"10000", "100000", "1000000"}) {
            const std::string size = std::string(n).size() == 5 ? "10k" : std::string(n).size() == 6 ? "100k" : "1M";
            const std::string arg = std::string("/") + n;
            bench::PrintRow(r, "asset list " + size, "BM_AssetListDecodeAndIndex" + arg, "BM_JsonParse" + arg);
            bench::PrintRow(r, "asset list teardown " + size, "BM_AssetListTeardown" + arg + "/iterations:5",
                            "BM_JsonTeardown" + arg + "/iterations:5");
        }
        bench::PrintRow(r, "asset list 1M / 100k", "BM_AssetListDecodeAndIndex/1000000",
                        "BM_AssetListDecodeAndIndex/100000");
    });
}

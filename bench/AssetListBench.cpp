// Reading the asset list at start-up: decoding 100,000 binary entries and
// building the key index, beside nlohmann-json parsing the same entries
// written as JSON (no index), measured in the same run. The decode alone is
// shown as well: the index (three keys per entry) is most of the cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/RatioReporter.h"
#include "resources/AssetInfoList.h"

namespace resident {

namespace {

constexpr std::size_t kEntries = 100'000;

struct Fixture {
    Fixture() {
        std::vector<AssetInfo> entries;
        entries.reserve(kEntries);
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t i = 0; i < kEntries; ++i) {
            AssetInfo info;
            info.Name = "asset_" + std::to_string(i);
            info.Ex = i % 3 == 0 ? ".prefab" : ".png";
            info.Dir = "Assets/zPak/UI/Folder" + std::to_string(i % 200);
            info.UIAtlas = i % 7 == 0;
            array.push_back({{"Name", *info.Name}, {"Ex", *info.Ex}, {"Dir", *info.Dir}, {"UIAtlas", info.UIAtlas}});
            entries.push_back(std::move(info));
        }
        binary = AssetInfoList::Encode(entries);
        json = array.dump();
    }
    host::crypto::ByteVector binary;
    std::string json;
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_AssetListDecodeAndIndex(benchmark::State& state) {
    auto& data = Data();
    for (auto _ : state) {
        auto entries = AssetInfoList::Decode(data.binary);
        auto index = AssetInfoList::ParseAssetInfo(*entries);
        if (index.size() != 3 * kEntries) state.SkipWithError("wrong key count");
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
}

void BM_AssetListDecode(benchmark::State& state) {
    auto& data = Data();
    for (auto _ : state) {
        auto entries = AssetInfoList::Decode(data.binary);
        benchmark::DoNotOptimize(entries);
    }
}

void BM_JsonParse(benchmark::State& state) {
    auto& data = Data();
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(data.json);
        if (parsed.size() != kEntries) state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
}

BENCHMARK(BM_AssetListDecodeAndIndex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AssetListDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        r.PrintRatio("asset list decode without the index / JSON parse", "BM_AssetListDecode", "BM_JsonParse");
        r.PrintRatio("asset list decode / JSON parse", "BM_AssetListDecodeAndIndex", "BM_JsonParse");
    });
}

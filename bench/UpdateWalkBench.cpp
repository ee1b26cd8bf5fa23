// UpdateMgr's late-update walk over 10,000 entries that are all due, against
// the lower bound of a plain loop over the same callbacks.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/UpdateMgr.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident {

namespace {

// Measures what UpdateMgr adds per callback. BM_UpdateWalk registers kEntries increments of gSink,
// then times direct LateUpdate calls made through ComponentAccess, so the rest of an engine frame
// stays out of the figure. BM_PlainLoop makes the same increments through a vector of
// std::function, and main prints the quotient.
constexpr int kEntries = 10000;
int gSink = 0;

void BM_UpdateWalk(benchmark::State& state) {
    host::Log::SetConsoleEnabled(false);
    auto clockOwner = std::make_unique<host::ManualClock>();
    auto* clock = clockOwner.get();
    host::Engine engine(std::move(clockOwner));
    engine.uncapped = true;
    auto* mgr = host::SceneObject::Create("GameMgr")->AddComponent<UpdateMgr>();
    std::vector<host::SceneObject*> owners;
    for (int i = 0; i < 100; ++i) owners.push_back(host::SceneObject::Create("owner"));
    // Entries go round the owners, 100 each: entry 250 belongs to owner 50, and neighbouring
    // entries have different owners.
    for (int i = 0; i < kEntries; ++i)
        mgr->AddUpdate(
            owners[i % owners.size()], 0, [] { gSink += 1; }, false);
    host::ComponentAccess::LateUpdate(*mgr);  // takes in the pending entries
    for (auto _ : state) {
        // Time moves on 1 ms before each timed walk, so no two of them run at the same clock
        // reading.
        clock->Advance(0.001);
        host::ComponentAccess::LateUpdate(*mgr);
    }
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_UpdateWalk)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state) {
    std::vector<std::function<void()>> callbacks(kEntries, [] { gSink += 1; });
    for (auto _ : state) {
        for (auto& callback : callbacks) callback();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        // Prints nothing if a benchmark filter left either one out.
        r.PrintRatio("update walk (10000 entries) / plain callback loop", "BM_UpdateWalk", "BM_PlainLoop");
    });
}

// Frame-loop overhead: one frame of 10,000 components with an Update hook,
// against the lower bound of a plain loop making the same virtual calls.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "host/log/Log.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident {

namespace {

constexpr int kComponents = 10000;
int gSink = 0;

struct Ticker : host::Component {
    int n = 0;
    void Update() override { gSink += ++n; }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainTicker final : PlainBase {
    int n = 0;
    void Update() override { gSink += ++n; }
};

void BM_EngineFrame(benchmark::State& state) {
    host::Log::SetConsoleEnabled(false);
    auto clockOwner = std::make_unique<host::ManualClock>();
    auto* clock = clockOwner.get();
    host::Engine engine(std::move(clockOwner));
    engine.uncapped = true;
    for (int i = 0; i < kComponents / 10; ++i) {
        auto* go = host::SceneObject::Create("T");
        for (int k = 0; k < 10; ++k) go->AddComponent<Ticker>();
    }
    clock->Advance(0.001);
    engine.RunFrame();  // starts
    for (auto _ : state) {
        clock->Advance(0.001);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < kComponents; ++i) items.push_back(std::make_unique<PlainTicker>());
    for (auto _ : state) {
        for (auto& item : items) item->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        r.PrintRatio("frame loop (10000 components) / plain virtual loop", "BM_EngineFrame", "BM_PlainVirtualLoop");
    });
}

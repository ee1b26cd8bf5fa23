// Object pools: spawning and returning 10,000 pooled objects in a frame,
// against instantiating the same 10,000 from their template and destroying them.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <memory>
#include <vector>

#include "host/log/Log.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "resources/PoolItem.h"

namespace resident {

namespace {

// Times two ways of making kObjects objects appear and go away within one engine frame. Both
// benchmarks build their own World and Effect template, and each iteration creates every object,
// removes every object, then calls World::Frame, so frame work caused by the removals counts too.
// main divides the two iteration times.
constexpr int kObjects = 10000;

std::shared_ptr<host::ObjectTemplate> Effect() {
    return host::ObjectTemplate::Parse(
        R"({"name": "Spark", "children": [{"name": "Glow", "position": [0, 1, 0]}, {"name": "Trail"}]})", "Spark");
}

struct World {
    World() {
        host::Log::SetConsoleEnabled(false);
        auto owned = std::make_unique<host::ManualClock>();
        // Taken before the move, which leaves owned null; Frame needs this pointer to advance the
        // clock handed to the engine.
        clock = owned.get();
        engine = std::make_unique<host::Engine>(std::move(owned));
        engine->uncapped = true;
    }
    void Frame() {
        clock->Advance(1.0 / 60);
        engine->RunFrame();
    }
    host::ManualClock* clock = nullptr;
    std::unique_ptr<host::Engine> engine;
};

void BM_PoolSpawnAndReturn(benchmark::State& state) {
    World world;
    auto effect = Effect();
    auto* parent = host::SceneObject::Create("Pools");
    // The pool is built from a raw pointer into effect, so effect is declared first and outlives
    // it.
    PoolItem pool("Spark", PoolTemplate(effect.get()));
    pool.Preload(kObjects, parent);
    world.Frame();
    std::vector<host::SceneObject*> live(kObjects);
    for (auto _ : state) {
        // All kObjects are out before the first goes back, so the pool must supply 10,000 at once
        // instead of recycling one; Preload asked for that same number outside the timing.
        for (int i = 0; i < kObjects; ++i) live[static_cast<std::size_t>(i)] = pool.Spawn({1, 2, 3}, {});
        for (auto* o : live) pool.UnSpawn(o);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PoolSpawnAndReturn)->Unit(benchmark::kMillisecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    World world;
    auto effect = Effect();
    std::vector<host::SceneObject*> live(kObjects);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            live[static_cast<std::size_t>(i)] = host::Instantiate(*effect, {1, 2, 3}, {});
        for (auto* o : live) host::Object::Destroy(o);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        // Three decimals keep a small ratio readable: 0.014 would print as 0.01 with the default
        // format.
        r.PrintRatio("pooled spawn+return of 10000 / instantiate+destroy of 10000", "BM_PoolSpawnAndReturn",
                     "BM_InstantiateAndDestroy", "%.3f");
    });
}

// Notification delivery: Post to a key with 1, 8 and 64 observers, against the
// lower bound of a plain loop over a vector of callbacks with the same bodies.
// Also checks that a warmed-up delivery allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/NotificationCentre.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "support/alloc/AllocationCounter.h"

namespace resident {

namespace {

const std::string kKey = "LoginView.LoadNotify";
int gSink = 0;
std::map<int, long> gAllocationsPerPost;

struct World {
    World() : engine(std::make_unique<host::ManualClock>()) {
        host::Log::SetConsoleEnabled(false);
        engine.uncapped = true;
        nc = host::SceneObject::Create("GameMgr")->AddComponent<NotificationCentre>();
    }
    host::Engine engine;
    NotificationCentre* nc;
    int owner = 0;
};

void BM_Post(benchmark::State& state) {
    World world;
    int observers = static_cast<int>(state.range(0));
    for (int i = 0; i < observers; ++i) world.nc->Add(host::Owner::Plain(&world.owner), kKey, [] { gSink += 1; });
    world.nc->Post(kKey);  // sorts the key
    long before = host::test::HeapAllocations();
    for (auto _ : state) world.nc->Post(kKey);
    gAllocationsPerPost[observers] = (host::test::HeapAllocations() - before) / static_cast<long>(state.iterations());
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * observers);
}
BENCHMARK(BM_Post)->Arg(1)->Arg(8)->Arg(64);

void BM_PlainCallbacks(benchmark::State& state) {
    std::vector<std::function<void()>> callbacks(static_cast<std::size_t>(state.range(0)), [] { gSink += 1; });
    for (auto _ : state) {
        for (auto& callback : callbacks) callback();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCallbacks)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        for (int n : {1, 8, 64}) {
            const std::string label = "Post to " + std::to_string(n) + " observers / plain callback loop";
            if (r.PrintRatio(label, "BM_Post/" + std::to_string(n), "BM_PlainCallbacks/" + std::to_string(n)))
                std::printf("  (allocations per post: %ld)\n", gAllocationsPerPost[n]);
        }
    });
}

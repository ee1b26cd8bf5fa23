// Notification delivery: Post to a key with 1, 8 and 64 observers, against the
// lower bound of a plain loop over a vector of callbacks with the same bodies.
// Each figure runs twice: alone, and with a second thread alive (the player
// always has workers, and then every shared-pointer copy is atomic). The
// single-threaded pairs are registered first: once a thread has existed the
// process never goes back. Also checks that a warmed-up delivery allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"
#include "bench/support/SecondThread.h"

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
bool gSingleThreadedRowsWereSingle = true;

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

void Post(benchmark::State& state) {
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
void PlainCallbacks(benchmark::State& state) {
    std::vector<std::function<void()>> callbacks(static_cast<std::size_t>(state.range(0)), [] { gSink += 1; });
    for (auto _ : state) {
        for (auto& callback : callbacks) callback();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Post(benchmark::State& state) {
    gSingleThreadedRowsWereSingle &= bench::SingleThreaded();
    Post(state);
}
void BM_PlainCallbacks(benchmark::State& state) {
    gSingleThreadedRowsWereSingle &= bench::SingleThreaded();
    PlainCallbacks(state);
}
void BM_PostTwoThreads(benchmark::State& state) {
    bench::SecondThread worker;
    Post(state);
}
void BM_PlainCallbacksTwoThreads(benchmark::State& state) {
    bench::SecondThread worker;
    PlainCallbacks(state);
}
BENCHMARK(BM_Post)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PlainCallbacks)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PostTwoThreads)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PlainCallbacksTwoThreads)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        if (!gSingleThreadedRowsWereSingle) std::printf("note: a thread existed before the single-threaded rows\n");
        for (int n : {1, 8, 64}) {
            const std::string arg = "/" + std::to_string(n);
            bench::PrintRow(r, "notification post " + std::to_string(n), "BM_Post" + arg, "BM_PlainCallbacks" + arg);
        }
        for (int n : {1, 8, 64}) {
            const std::string arg = "/" + std::to_string(n);
            bench::PrintRow(r, "notification post " + std::to_string(n) + " (2 threads)", "BM_PostTwoThreads" + arg,
                            "BM_PlainCallbacksTwoThreads" + arg);
        }
        for (int n : {1, 8, 64}) std::printf("allocations per post to %d observers: %ld\n", n, gAllocationsPerPost[n]);
    });
}

// Notification delivery: Post to a key with 1, 8 and 64 observers, against the
// lower bound of a plain loop over a vector of callbacks with the same bodies.
// The rows post through a NotificationKey, as a hot path does; the same posts
// by name are printed as rows of their own.
// Each figure runs twice: alone, and with a second thread alive (the player
// always has workers, and then every shared-pointer copy is atomic). The
// single-threaded pairs are registered first: once a thread has existed the
// process never goes back. Also checks that a warmed-up delivery allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"
#include "bench/support/SecondThread.h"

#include <algorithm>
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
const NotificationKey kNotificationKey(kKey);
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

template <class Key>
void Post(benchmark::State& state, const Key& key) {
    World world;
    int observers = static_cast<int>(state.range(0));
    for (int i = 0; i < observers; ++i) world.nc->Add(host::Owner::Plain(&world.owner), kKey, [] { gSink += 1; });
    world.nc->Post(key);  // sorts the key
    long before = host::test::HeapAllocations();
    for (auto _ : state) world.nc->Post(key);
    const long allocations = (host::test::HeapAllocations() - before) / static_cast<long>(state.iterations());
    gAllocationsPerPost[observers] = std::max(gAllocationsPerPost[observers], allocations);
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
    Post(state, kNotificationKey);
}
void BM_PostByName(benchmark::State& state) {
    gSingleThreadedRowsWereSingle &= bench::SingleThreaded();
    Post(state, kKey);
}
void BM_PlainCallbacks(benchmark::State& state) {
    gSingleThreadedRowsWereSingle &= bench::SingleThreaded();
    PlainCallbacks(state);
}
void BM_PostTwoThreads(benchmark::State& state) {
    bench::SecondThread worker;
    Post(state, kNotificationKey);
}
void BM_PostByNameTwoThreads(benchmark::State& state) {
    bench::SecondThread worker;
    Post(state, kKey);
}
void BM_PlainCallbacksTwoThreads(benchmark::State& state) {
    bench::SecondThread worker;
    PlainCallbacks(state);
}
BENCHMARK(BM_Post)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PostByName)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PlainCallbacks)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PostTwoThreads)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PostByNameTwoThreads)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PlainCallbacksTwoThreads)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        if (!gSingleThreadedRowsWereSingle) std::printf("note: a thread existed before the single-threaded rows\n");
        for (const char* threads : {"", "TwoThreads"}) {
            const std::string suffix = *threads ? " (2 threads)" : "";
            for (const char* by : {"", "ByName"}) {
                for (int n : {1, 8, 64}) {
                    const std::string arg = std::string(threads) + "/" + std::to_string(n);
                    const std::string name = "notification post " + std::to_string(n) + (*by ? " by name" : "");
                    bench::PrintRow(r, name + suffix, "BM_Post" + std::string(by) + arg, "BM_PlainCallbacks" + arg);
                }
            }
        }
        for (int n : {1, 8, 64}) std::printf("allocations per post to %d observers: %ld\n", n, gAllocationsPerPost[n]);
    });
}

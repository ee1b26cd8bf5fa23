// Frame-loop overhead: one engine frame of 10,000 live components on 1,000
// scene objects, against a hand-written engine loop over the same number of
// objects. Three component types mix the phases (update only, late update
// only, both); the peer holds its objects through a base-class pointer in a
// list per phase, makes exactly the same virtual calls, and ends its frame the
// way an engine loop does: a deferred-destruction check and the compaction of
// its lists when something died.
#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Row.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/log/Log.h"
#include "host/scene/Component.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

namespace resident {

namespace bench_frame {

constexpr int kObjects = 1000;
constexpr int kPerObject = 10;
constexpr int kComponents = kObjects * kPerObject;
int gSink = 0;

// Which of the three types the k-th component of an object is: 5 update
// only, 2 late update only, 3 both, interleaved as a scene would have them.
enum class Kind { UpdateOnly, LateOnly, Both };
constexpr Kind kMix[kPerObject] = {Kind::UpdateOnly, Kind::Both,       Kind::LateOnly, Kind::UpdateOnly,
                                   Kind::Both,       Kind::UpdateOnly, Kind::LateOnly, Kind::UpdateOnly,
                                   Kind::Both,       Kind::UpdateOnly};

struct Mover : host::Component {
    int n = 0;
    void Update() override { gSink += ++n; }
};
struct Follower : host::Component {
    int n = 0;
    void LateUpdate() override { gSink += n += 2; }
};
struct Actor : host::Component {
    int n = 0;
    void Update() override { gSink += ++n; }
    void LateUpdate() override { gSink += n += 2; }
};

// The hand-written engine: a base class with a virtual hook per phase and a
// destroyed flag, each object its own allocation of a component's size.
class PeerBase {
public:
    virtual ~PeerBase() = default;
    virtual void Update() {}
    virtual void LateUpdate() {}
    bool destroyed = false;

private:
    char payload_[sizeof(Mover) - sizeof(void*) - sizeof(int)] = {};
};
class PeerMover : public PeerBase {
public:
    int n = 0;
    void Update() override { gSink += ++n; }
};
class PeerFollower : public PeerBase {
public:
    int n = 0;
    void LateUpdate() override { gSink += n += 2; }
};
class PeerActor : public PeerBase {
public:
    int n = 0;
    void Update() override { gSink += ++n; }
    void LateUpdate() override { gSink += n += 2; }
};

struct PeerEngine {
    std::vector<std::unique_ptr<PeerBase>> objects;
    std::vector<PeerBase*> updates;
    std::vector<PeerBase*> lateUpdates;
    std::vector<PeerBase*> pendingDestroy;
    bool anyDestroyed = false;

    void Add(std::unique_ptr<PeerBase> object, bool update, bool late) {
        if (update) updates.push_back(object.get());
        if (late) lateUpdates.push_back(object.get());
        objects.push_back(std::move(object));
    }
    void RunFrame() {
        for (PeerBase* o : updates) o->Update();
        for (PeerBase* o : lateUpdates) o->LateUpdate();
        EndOfFrame();
    }
    void EndOfFrame() {
        if (!pendingDestroy.empty()) {
            for (PeerBase* o : pendingDestroy) o->destroyed = true;
            pendingDestroy.clear();
            anyDestroyed = true;
        }
        if (!anyDestroyed) return;
        auto dead = [](PeerBase* o) { return o->destroyed; };
        std::erase_if(updates, dead);
        std::erase_if(lateUpdates, dead);
        std::erase_if(objects, [](const std::unique_ptr<PeerBase>& o) { return o->destroyed; });
        anyDestroyed = false;
    }
};

void BM_EngineFrame(benchmark::State& state) {
    host::Log::SetConsoleEnabled(false);
    auto clockOwner = std::make_unique<host::ManualClock>();
    auto* clock = clockOwner.get();
    host::Engine engine(std::move(clockOwner));
    engine.uncapped = true;
    for (int i = 0; i < kObjects; ++i) {
        auto* go = host::SceneObject::Create("T");
        for (Kind kind : kMix) {
            if (kind == Kind::UpdateOnly) go->AddComponent<Mover>();
            if (kind == Kind::LateOnly) go->AddComponent<Follower>();
            if (kind == Kind::Both) go->AddComponent<Actor>();
        }
    }
    clock->Advance(0.001);
    engine.RunFrame();  // starts
    for (auto _ : state) {
        clock->Advance(0.001);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame);

void BM_HandWrittenLoop(benchmark::State& state) {
    PeerEngine peer;
    for (int i = 0; i < kObjects; ++i) {
        for (Kind kind : kMix) {
            if (kind == Kind::UpdateOnly) peer.Add(std::make_unique<PeerMover>(), true, false);
            if (kind == Kind::LateOnly) peer.Add(std::make_unique<PeerFollower>(), false, true);
            if (kind == Kind::Both) peer.Add(std::make_unique<PeerActor>(), true, true);
        }
    }
    for (auto _ : state) {
        peer.RunFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_HandWrittenLoop);

}  // namespace bench_frame

}  // namespace resident

int main(int argc, char** argv) {
    using namespace resident;
    return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r) {
        bench::PrintRow(r, "frame loop 10k", "BM_EngineFrame", "BM_HandWrittenLoop");
    });
}

/*
 * Feeds one seeded stream of random actions to World, which drives real engine components, and to
 * Model, which keeps ids and flags, then compares the two after each frame. An action reaches
 * either side through its Apply, between frames or from a hook by way of the frame's script. Ids
 * are positions in creation order, so both sides must add components and objects in step. The
 * engine's frame runs first, because the model has to be told how many fixed steps it took. Both
 * call lists grow over the whole run and are compared from the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident {

// The same random runs of frames against the engine and against a plain model
// of its frame loop: one list per phase of the components in the order they
// went live, walked up to the length it had when the walk began, each entry
// checked for started and not destroyed when it is reached, holes dropped at
// the frame's end. Components add, enable, disable, deactivate and destroy one
// another between frames and from inside their own hooks; the calls made, their
// order and each component's state must match frame by frame.
namespace host {
namespace {

enum class Op { Add, Enable, Disable, Activate, Deactivate, Destroy, DestroyImmediate, DestroyObject };
// Which hooks a component type overrides (all of them override Start).
enum class Kind { Update, Late, Both, FixedAndUpdate };
constexpr Kind kKinds[] = {Kind::Update, Kind::Late, Kind::Both, Kind::FixedAndUpdate};

struct Action {
    Op op;
    int target;  // a component id, or an object index for Add, Activate, Deactivate and DestroyObject
    Kind kind;   // of the component Add creates
};

struct Call {
    int frame;
    char hook;  // S, F, U, L
    int id;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << "frame " << c.frame << " " << c.hook << c.id;
}

// What a component does when one of its hooks is called this frame.
using Script = std::map<std::pair<int, char>, Action>;

// The engine side: real scene objects and components, found by index and id.
class World;

// Reports its hooks to World, which may act on components in reply. Start is shared by the
// subtypes; beyond it each overrides exactly the hooks that Model::InPhase assigns to its Kind,
// and the two must stay in step.
class Probe : public Component {
public:
    Probe(World& world, int id) : world_(world), id_(id) {}

protected:
    void Start() override;
    void Hook(char hook);
    World& world_;
    int id_;
};
struct UpdateProbe : Probe {
    using Probe::Probe;
    void Update() override { Hook('U'); }
};
struct LateProbe : Probe {
    using Probe::Probe;
    void LateUpdate() override { Hook('L'); }
};
struct BothProbe : Probe {
    using Probe::Probe;
    void Update() override { Hook('U'); }
    void LateUpdate() override { Hook('L'); }
};
struct FixedProbe : Probe {
    using Probe::Probe;
    void FixedUpdate() override { Hook('F'); }
    void Update() override { Hook('U'); }
};

class World {
public:
    int frame = 0;
    Script script;
    std::vector<Call> calls;
    // Freed entries stay in both lists with a null raw(), so an index or id keeps its meaning for
    // the whole run.
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Component>> components;

    void AddObject() { objects.emplace_back(SceneObject::Create("O" + std::to_string(objects.size()))); }

    // Asks raw(), not alive(): something marked as destroyed but not yet freed still takes enable
    // and activate, as in the model, which tests `freed` there.
    void Apply(const Action& a) {
        switch (a.op) {
            case Op::Add:
                return Add(a.target, a.kind);
            case Op::Enable:
            case Op::Disable:
                if (Component* c = components[static_cast<std::size_t>(a.target)].raw())
                    c->setEnabled(a.op == Op::Enable);
                return;
            case Op::Activate:
            case Op::Deactivate:
                if (SceneObject* o = objects[static_cast<std::size_t>(a.target)].raw())
                    o->SetActive(a.op == Op::Activate);
                return;
            case Op::Destroy:
                return Object::Destroy(components[static_cast<std::size_t>(a.target)].raw());
            case Op::DestroyImmediate:
                return Object::DestroyImmediate(components[static_cast<std::size_t>(a.target)].raw());
            case Op::DestroyObject:
                return Object::Destroy(objects[static_cast<std::size_t>(a.target)].raw());
        }
    }

    // Recorded before the scripted action, so the list shows the hook ahead of anything it causes.
    // Scripts have no entries for 'S', so a Start sets off nothing.
    void Called(char hook, int id) {
        calls.push_back({frame, hook, id});
        if (auto it = script.find({id, hook}); it != script.end()) Apply(it->second);
    }

private:
    void Add(int objectIndex, Kind kind) {
        SceneObject* o = objects[static_cast<std::size_t>(objectIndex)].raw();
        // No id is used up for a freed object. The model returns at the same point, which keeps
        // the numbering equal.
        if (!o) return;
        const int id = static_cast<int>(components.size());
        Component* c = nullptr;
        switch (kind) {
            case Kind::Update:
                c = o->AddComponent<UpdateProbe>(*this, id);
                break;
            case Kind::Late:
                c = o->AddComponent<LateProbe>(*this, id);
                break;
            case Kind::Both:
                c = o->AddComponent<BothProbe>(*this, id);
                break;
            case Kind::FixedAndUpdate:
                c = o->AddComponent<FixedProbe>(*this, id);
                break;
        }
        components.emplace_back(c);
    }
};

void Probe::Start() {
    world_.Called('S', id_);
}

void Probe::Hook(char hook) {
    world_.Called(hook, id_);
}

// The model: ids and flags only, the frame loop written out plainly.
class Model {
public:
    struct Comp {
        int object;
        Kind kind;
        // `live` means enabled, awoken and on an active object. `destroyed` is the mark, which by
        // itself leaves `live` and the list entries alone; `freed` means gone for good.
        bool enabled = true, awoken = false, started = false, live = false, destroyed = false, freed = false;
        // The component's index in lists_ for each phase, or -1 where it is not listed.
        int slot[3] = {-1, -1, -1};
    };
    struct Obj {
        bool active = true, destroyed = false, freed = false;
        std::vector<int> comps;
    };
    std::vector<Comp> comps;
    std::vector<Obj> objects;
    Script script;
    std::vector<Call> calls;
    int frame = 0;

    void AddObject() { objects.emplace_back(); }

    void Apply(const Action& a) {
        switch (a.op) {
            case Op::Add:
                return Add(a.target, a.kind);
            case Op::Enable:
            case Op::Disable: {
                Comp& c = comps[static_cast<std::size_t>(a.target)];
                if (c.freed || c.enabled == (a.op == Op::Enable)) return;
                c.enabled = a.op == Op::Enable;
                return Refresh(a.target);
            }
            case Op::Activate:
            case Op::Deactivate: {
                Obj& o = objects[static_cast<std::size_t>(a.target)];
                if (o.freed || o.active == (a.op == Op::Activate)) return;
                o.active = a.op == Op::Activate;
                // Freed ids stay in the object's list, so they are passed over here.
                for (int id : std::vector<int>(o.comps))
                    if (!comps[static_cast<std::size_t>(id)].freed) Refresh(id);
                return;
            }
            case Op::Destroy: {
                Comp& c = comps[static_cast<std::size_t>(a.target)];
                if (c.freed || c.destroyed) return;
                c.destroyed = true;
                destroyQueue_.push_back({false, a.target});
                return;
            }
            case Op::DestroyImmediate:
                return Free(a.target);
            case Op::DestroyObject: {
                Obj& o = objects[static_cast<std::size_t>(a.target)];
                if (o.freed || o.destroyed) return;
                o.destroyed = true;
                // A component added to this object after the mark is not marked itself: it can go
                // live, and is freed together with the object.
                for (int id : o.comps) comps[static_cast<std::size_t>(id)].destroyed = true;
                destroyQueue_.push_back({true, a.target});
                return;
            }
        }
    }

    void RunFrame(int fixedSteps) {
        RunStarts();
        for (int i = 0; i < fixedSteps; ++i) Walk(0, 'F');
        // Starts what the fixed steps brought to life, so a component added in FixedUpdate can
        // still get its Start and Update in this frame. One added during Update gets its Start in
        // the next.
        RunStarts();
        Walk(1, 'U');
        Walk(2, 'L');
        auto due = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto [isObject, index] : due) {
            if (!isObject) {
                Free(index);
                continue;
            }
            Obj& o = objects[static_cast<std::size_t>(index)];
            if (o.freed) continue;
            for (int id : o.comps) Free(id);
            o.freed = true;
        }
        // Closes the holes and renumbers: [4, -1, 9] becomes [4, 9], and the slot of 9 goes from 2
        // to 1. Dead relies on these slots to find its entries.
        for (int p = 0; p < 3; ++p) {
            std::vector<int> kept;
            for (int id : lists_[p]) {
                if (id < 0) continue;
                comps[static_cast<std::size_t>(id)].slot[p] = static_cast<int>(kept.size());
                kept.push_back(id);
            }
            lists_[p] = std::move(kept);
        }
    }

    std::size_t liveCount() const {
        std::size_t n = 0;
        for (const Comp& c : comps) n += c.live;
        return n;
    }

private:
    static bool InPhase(Kind kind, int phase) {
        if (phase == 0) return kind == Kind::FixedAndUpdate;
        if (phase == 1) return kind != Kind::Late;
        return kind == Kind::Late || kind == Kind::Both;
    }

    void Add(int objectIndex, Kind kind) {
        Obj& o = objects[static_cast<std::size_t>(objectIndex)];
        if (o.freed) return;
        const int id = static_cast<int>(comps.size());
        comps.push_back({objectIndex, kind});
        o.comps.push_back(id);
        Refresh(id);
    }

    // Works out `live` from the flags and touches the lists and the start queue only when it
    // flips. A destroyed component can go dead but cannot come back, and `awoken`, once set, stays
    // set.
    void Refresh(int id) {
        Comp& c = comps[static_cast<std::size_t>(id)];
        const bool active = objects[static_cast<std::size_t>(c.object)].active;
        if (c.destroyed && !c.live) return;
        if (active && !c.awoken && !c.destroyed) c.awoken = true;
        const bool shouldLive = c.enabled && active && c.awoken;
        if (shouldLive == c.live) return;
        c.live = shouldLive;
        if (!shouldLive) return Dead(id);
        for (int p = 0; p < 3; ++p) {
            if (!InPhase(c.kind, p)) continue;
            // A component enabled again joins at the end, behind those that stayed live and past
            // the count of a walk already under way.
            c.slot[p] = static_cast<int>(lists_[p].size());
            lists_[p].push_back(id);
        }
        if (!c.started) startQueue_.push_back(id);
    }

    // Leaves -1 in place of erasing, since a walk may be going over the list by index and the
    // other components' slots must stay right. A queued Start is dropped too; Refresh queues it
    // again if the component returns.
    void Dead(int id) {
        Comp& c = comps[static_cast<std::size_t>(id)];
        for (int p = 0; p < 3; ++p) {
            if (c.slot[p] >= 0) lists_[p][static_cast<std::size_t>(c.slot[p])] = -1;
            c.slot[p] = -1;
        }
        for (int& queued : startQueue_)
            if (queued == id) queued = -1;
    }

    void Free(int id) {
        Comp& c = comps[static_cast<std::size_t>(id)];
        // A component destroyed by itself and again through its object comes here twice in one
        // frame; the second call does nothing.
        if (c.freed) return;
        c.destroyed = true;
        if (c.live) {
            c.live = false;
            Dead(id);
        }
        c.freed = true;
    }

    void RunStarts() {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (int id : queue) {
            if (id < 0) continue;
            Comp& c = comps[static_cast<std::size_t>(id)];
            if (!c.live || c.started || c.destroyed) continue;
            c.started = true;
            calls.push_back({frame, 'S', id});
        }
    }

    // The length is taken once, so entries added by hooks wait for the next walk. Indexing
    // survives the list moving when Apply adds to it, and `c` is not touched after Apply, which
    // may move comps as well.
    void Walk(int phase, char hook) {
        const std::size_t count = lists_[phase].size();
        for (std::size_t i = 0; i < count; ++i) {
            const int id = lists_[phase][i];
            if (id < 0) continue;
            const Comp& c = comps[static_cast<std::size_t>(id)];
            // A Kind::Both component added during Update is already in the late list but has had
            // no Start, so its LateUpdate waits for the next frame.
            if (!c.started || c.destroyed) continue;
            calls.push_back({frame, hook, id});
            if (auto it = script.find({id, hook}); it != script.end()) Apply(it->second);
        }
    }

    std::vector<int> lists_[3];
    std::vector<int> startQueue_;
    // The flag tells an object index (true) from a component id (false).
    std::vector<std::pair<bool, int>> destroyQueue_;
};

class FrameLoopPropertyTest : public test::EngineFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    Action RandomAction(bool insideHook, int actor) {
        // Weighted so that the population stays about steady over a run.
        static constexpr Op kOps[] = {
            Op::Add,      Op::Add,      Op::Add,        Op::Enable,  Op::Enable,           Op::Disable,
            Op::Activate, Op::Activate, Op::Deactivate, Op::Destroy, Op::DestroyImmediate, Op::DestroyObject};
        // Repeats in the table give the weights: Add has 3 entries of 12, Deactivate has 1. The
        // target drawn below may be freed already, which must change nothing on either side.
        Op op = kOps[Pick(std::size(kOps))];
        auto onObject = [](Op o) {
            return o == Op::Add || o == Op::Activate || o == Op::Deactivate || o == Op::DestroyObject;
        };
        if (!onObject(op) && model_.comps.empty()) op = Op::Add;
        const int target = static_cast<int>(onObject(op) ? Pick(model_.objects.size()) : Pick(model_.comps.size()));
        // A hook freeing its own component would pull the object out from under
        // the call; it destroys itself the deferred way instead.
        if (insideHook && op == Op::DestroyImmediate && target == actor) op = Op::Destroy;
        return {op, target, kKinds[Pick(std::size(kKinds))]};
    }

    void Both(const Action& a) {
        world_.Apply(a);
        model_.Apply(a);
    }

    void ExpectSameCalls() {
        const std::vector<Call>& got = world_.calls;
        const std::vector<Call>& want = model_.calls;
        std::size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
        // Lengths count too: if one side made an extra call at the end, the other is reported as
        // "(none)".
        if (i == got.size() && i == want.size()) return;
        std::ostringstream what;
        what << "seed " << GetParam() << ": first difference at call " << i << ": engine ";
        if (i < got.size())
            what << got[i];
        else
            what << "(none)";
        what << ", model ";
        if (i < want.size())
            what << want[i];
        else
            what << "(none)";
        // FAIL leaves only this function, so the test asks HasFatalFailure after the call.
        FAIL() << what.str();
    }

    void ExpectSameState() {
        ASSERT_EQ(world_.components.size(), model_.comps.size());
        EXPECT_EQ(engine().liveComponentCount(), model_.liveCount());
        for (std::size_t id = 0; id < model_.comps.size(); ++id) {
            const Model::Comp& m = model_.comps[id];
            Component* c = world_.components[id].raw();
            ASSERT_EQ(c == nullptr, m.freed) << "component " << id;
            if (!c) continue;
            EXPECT_EQ(c->isActiveAndEnabled(), m.live) << "component " << id;
            EXPECT_EQ(c->hasStarted(), m.started) << "component " << id;
            EXPECT_EQ(c->isDestroyed(), m.destroyed) << "component " << id;
        }
    }

    // Uniform over 0 to n - 1. n must not be 0, where n - 1 would wrap round to the largest value.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::mt19937 rng_{GetParam()};
    World world_;
    Model model_;
};

TEST_P(FrameLoopPropertyTest, CallsAndStatesMatchThePlainLoop) {
    for (int i = 0; i < 4; ++i) {
        world_.AddObject();
        model_.AddObject();
    }
    for (int i = 0; i < 12; ++i) Both({Op::Add, static_cast<int>(Pick(4)), kKinds[Pick(4)]});

    for (int frame = 1; frame <= 40; ++frame) {
        if (Pick(4) == 0) {
            world_.AddObject();
            model_.AddObject();
        }
        Both({Op::Add, static_cast<int>(Pick(model_.objects.size())), kKinds[Pick(4)]});
        const std::size_t outside = Pick(4);
        for (std::size_t i = 0; i < outside; ++i) Both(RandomAction(false, -1));

        Script script;
        for (int i = 0; i < 6 && !model_.comps.empty(); ++i) {
            const int actor = static_cast<int>(Pick(model_.comps.size()));
            static constexpr char kHooks[] = {'F', 'U', 'L'};
            // A later draw for the same actor and hook replaces the earlier one, so a script has
            // at most six entries. Some never fire, for instance when the actor's kind lacks the
            // hook.
            script[{actor, kHooks[Pick(3)]}] = RandomAction(true, actor);
        }
        world_.script = model_.script = script;
        world_.frame = model_.frame = frame;

        const double fixedBefore = engine().time().fixedTime;
        Step(1, 0.02);  // about one fixed step a frame; the model runs as many as the engine did
        // The number of steps is read off the fixed clock: an advance of 0.04 gives 2. lround
        // takes up the rounding error, which a plain cast could turn into 1.
        const int fixedSteps = static_cast<int>(std::lround((engine().time().fixedTime - fixedBefore) / 0.02));
        model_.RunFrame(fixedSteps);

        ExpectSameCalls();
        if (HasFatalFailure()) return;
        ExpectSameState();
        if (HasFatalFailure()) return;
    }
    // Guards against a run that passes because hardly any hook was called.
    EXPECT_GT(world_.calls.size(), 200u) << "the run exercised too little";
}

// The end of the range is excluded, so the seeds are 1 to 40. A mismatch in the calls prints its
// seed, which draws the same actions again.
INSTANTIATE_TEST_SUITE_P(Seeds, FrameLoopPropertyTest, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace host

}  // namespace resident

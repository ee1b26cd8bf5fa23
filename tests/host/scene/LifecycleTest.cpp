/*
 * Checks the order in which the engine calls component hooks through creation, activation, frames
 * and teardown. Recording components append tagged entries to one shared list, and tests compare
 * it with an exact sequence, clearing it between stages so that each comparison covers one stage.
 * Other components throw from hooks, add components during Update or override a single frame hook,
 * to show that the remaining components keep their normal sequence. Short steps of 0.001 keep
 * fixed updates out of the expected lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident {

namespace host {
namespace {

// All recorders write to this one list, so it shows the order between components as well as within
// one. Tags tell them apart, as in "P.OnDisable" before "C.OnDisable".
std::vector<std::string> calls;

// Overrides all three frame hooks, which is why the phase test at the end expects kAllPhases for
// it.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag = "R") : tag_(std::move(tag)) {}
    int updates = 0;

protected:
    void Awake() override { calls.push_back(tag_ + ".Awake"); }
    void OnEnable() override { calls.push_back(tag_ + ".OnEnable"); }
    void Start() override { calls.push_back(tag_ + ".Start"); }
    void FixedUpdate() override { calls.push_back(tag_ + ".FixedUpdate"); }
    void Update() override {
        ++updates;
        calls.push_back(tag_ + ".Update");
    }
    void LateUpdate() override { calls.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tag_ + ".OnDestroy"); }

private:
    std::string tag_;
};

class LifecycleTest : public test::EngineFixture {
protected:
    // The list is global and would otherwise still hold entries from an earlier test in the same
    // process.
    LifecycleTest() { calls.clear(); }
};

TEST_F(LifecycleTest, HooksRunInEngineOrderAcrossFrames) {
    auto* go = SceneObject::Create("A");
    go->AddComponent<Recorder>();
    // On an active object, Awake and OnEnable have both run by the time AddComponent returns,
    // while Start waits for the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    calls.clear();

    Step(1, 0.02);  // exactly one fixed step
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
    calls.clear();

    Step(1, 0.001);  // no fixed step this frame, and Start never runs twice
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Update", "R.LateUpdate"}));
    calls.clear();

    Object::Destroy(go);
    EXPECT_TRUE(go->isDestroyed());
    EXPECT_TRUE(calls.empty()) << "teardown waits for the end of the frame";
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"R.OnDisable", "R.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    auto* parent = SceneObject::Create("P");
    parent->SetActive(false);
    auto* child = SceneObject::Create("C", &parent->transform());
    auto* r = child->AddComponent<Recorder>();
    EXPECT_TRUE(calls.empty());
    // The object's own flag stays true; only the inactive parent holds it back, and that alone is
    // enough to delay Awake.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(r->isActiveAndEnabled());

    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.OnDisable"}));
    calls.clear();
    Step(1, 0.001);
    EXPECT_TRUE(calls.empty()) << "inactive components get no updates";
    parent->SetActive(true);
    Step(1, 0.001);
    // Awake is absent because it ran at the first activation. Start appears only now because the
    // component was disabled again before any frame could run it.
    EXPECT_EQ(calls, (std::vector<std::string>{"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNotEnabled) {
    auto* go = SceneObject::Create("A");
    // Adding to an inactive object leaves time to clear the enabled flag before activation; on an
    // active one, OnEnable would already have run inside AddComponent.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->setEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake"}));
    Step();
    EXPECT_EQ(r->updates, 0);
    r->setEnabled(true);
    Step();
    // The earlier Step ran while the component was disabled and added nothing, so the total is 1,
    // not 2.
    EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, ActivationPropagatesDownTheHierarchyOnly) {
    auto* a = SceneObject::Create("A");
    auto* b = SceneObject::Create("B", &a->transform());
    auto* c = SceneObject::Create("C", &b->transform());
    b->AddComponent<Recorder>("B");
    c->AddComponent<Recorder>("C");
    c->SetActive(false);
    // Drops the entries from setup, including C's own OnDisable, so the next check sees only what
    // toggling A causes.
    calls.clear();

    a->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.OnDisable"}));
    calls.clear();
    a->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.OnEnable"}));
    EXPECT_FALSE(c->activeInHierarchy()) << "a child's own flag still holds it inactive";
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        // Without this flag every Update would add another recorder, and the second frame would
        // log a new Awake and OnEnable too.
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            spawned = true;
            sceneObject().AddComponent<Recorder>("N");
        }
    };
    auto* go = SceneObject::Create("A");
    go->AddComponent<Spawner>();
    Step(1, 0.001);
    // Awake and OnEnable run at once, inside the spawner's Update. The newcomer gets no LateUpdate
    // in that frame either, although that phase comes after Update; its frame hooks begin with
    // Start in the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"N.Awake", "N.OnEnable"}));
    calls.clear();
    Step(1, 0.001);
    EXPECT_EQ(calls, (std::vector<std::string>{"N.Start", "N.Update", "N.LateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom in update"); }
    };
    auto* go = SceneObject::Create("A");
    go->AddComponent<Thrower>();
    // Added after the thrower, so an exception that ended the update loop would leave this count
    // at 0.
    auto* r = go->AddComponent<Recorder>();
    Step();
    EXPECT_EQ(r->updates, 1);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "boom in update"));
}

TEST_F(LifecycleTest, DestroyingASubtreeDisablesAllOfItBeforeAnyOnDestroy) {
    // A child told it is disabled must already see itself inactive, and no
    // component may hear OnDestroy while another one below it is still enabled.
    struct Watcher : Recorder {
        using Recorder::Recorder;
        // The base call logs the normal entry first. If the object still counts as active at that
        // moment, an extra entry follows and breaks the exact comparison below.
        void OnDisable() override {
            Recorder::OnDisable();
            if (sceneObject().activeInHierarchy()) calls.push_back("still active in hierarchy");
        }
    };
    auto* parent = SceneObject::Create("P");
    parent->AddComponent<Watcher>("P");
    auto* child = SceneObject::Create("C", &parent->transform());
    child->AddComponent<Watcher>("C");
    calls.clear();
    Object::Destroy(parent);
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
}

// A throwing hook is logged like a throwing Update: the rest of the walk, and
// the object's teardown, go on.
struct ThrowCase {
    const char* name;
    bool awake, enable, disable, destroy;
};

// Inherits the fixture that empties the call list, so each throwing case is compared with a full
// sequence from a fresh start.
class ThrowingHookTest : public LifecycleTest, public ::testing::WithParamInterface<ThrowCase> {};

class Thrower : public Component {
public:
    explicit Thrower(ThrowCase c) : c_(c) {}

protected:
    void Awake() override { Throw(c_.awake, "Awake"); }
    void OnEnable() override { Throw(c_.enable, "OnEnable"); }
    void OnDisable() override { Throw(c_.disable, "OnDisable"); }
    void OnDestroy() override { Throw(c_.destroy, "OnDestroy"); }

private:
    // The shared "thrown by" prefix lets one log check cover every case, whichever hook threw.
    static void Throw(bool yes, const char* hook) {
        if (yes) throw std::runtime_error(std::string("thrown by ") + hook);
    }
    ThrowCase c_;
};

TEST_P(ThrowingHookTest, SiblingsKeepTheirLifecycleAndTheObjectIsFreed) {
    auto* parent = SceneObject::Create("P");
    // With the parent inactive, AddComponent triggers no hooks. Awake and OnEnable then run inside
    // the single SetActive(true) walk, where an exception could cut off the components that
    // follow.
    parent->SetActive(false);
    auto* go = SceneObject::Create("A", &parent->transform());
    Ref<SceneObject> ref(go);
    // The thrower goes on first, ahead of R on the same object and B on the next one, so both come
    // after it in the walk.
    EXPECT_NO_THROW(go->AddComponent<Thrower>(GetParam()));
    go->AddComponent<Recorder>("R");
    SceneObject::Create("B", &parent->transform())->AddComponent<Recorder>("B");
    EXPECT_NO_THROW(parent->SetActive(true));
    Step(1, 0.001);
    EXPECT_NO_THROW(Object::DestroyImmediate(parent));
    // DestroyImmediate must free the object before returning, with no further Step, even when
    // OnDisable or OnDestroy threw on the way.
    EXPECT_EQ(ref.raw(), nullptr);
    // The same list holds for all four cases, since the thrower itself records nothing. Frame
    // hooks go phase by phase: both Starts come before either Update, and both Updates before
    // either LateUpdate.
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "B.Awake", "B.OnEnable", "R.Start", "B.Start",
                                               "R.Update", "B.Update", "R.LateUpdate", "B.LateUpdate", "R.OnDisable",
                                               "B.OnDisable", "R.OnDestroy", "B.OnDestroy"}));
    EXPECT_TRUE(log().Contains(LogLevel::Error, "thrown by"));
}

// Each case sets a single flag, so a failure points to the one hook named in the test.
INSTANTIATE_TEST_SUITE_P(Hooks, ThrowingHookTest,
                         ::testing::Values(ThrowCase{"Awake", true, false, false, false},
                                           ThrowCase{"OnEnable", false, true, false, false},
                                           ThrowCase{"OnDisable", false, false, true, false},
                                           ThrowCase{"OnDestroy", false, false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace host

namespace host {
namespace {

// The frame loop calls only the per-frame hooks a type overrides; an override
// reached through a base class, or declared protected, still counts.
struct LateOnly : Component {
    int late = 0;

protected:
    void LateUpdate() override { ++late; }
};
// Declares nothing itself, so its phase can only be found through the override inherited from
// LateOnly.
struct DerivedLate : LateOnly {};
struct UpdateOnly : Component {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(LifecycleTest, OnlyOverriddenFrameHooksAreCalled) {
    auto* go = SceneObject::Create("A");
    auto* late = go->AddComponent<LateOnly>();
    auto* derived = go->AddComponent<DerivedLate>();
    auto* update = go->AddComponent<UpdateOnly>();
    // Equality is stricter than testing for one bit: a type that also reported a phase it does not
    // override would fail here.
    EXPECT_EQ(Component::PhasesOf<LateOnly>(), Component::kLateUpdate);
    EXPECT_EQ(Component::PhasesOf<DerivedLate>(), Component::kLateUpdate);
    EXPECT_EQ(Component::PhasesOf<UpdateOnly>(), Component::kUpdate);
    EXPECT_EQ(Component::PhasesOf<Recorder>(), Component::kAllPhases);
    // Three frames should give exactly one call per frame to each overridden hook, so every
    // counter ends at 3.
    Step(3);
    EXPECT_EQ(late->late, 3);
    EXPECT_EQ(derived->late, 3);
    EXPECT_EQ(update->updates, 3);
}

}  // namespace
}  // namespace host

}  // namespace resident

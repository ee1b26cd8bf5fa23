/*
 * Runs hooks that destroy or move scene objects while the engine is still walking them, then
 * checks what survived. A component carrying swappable hook functions counts its Awake and
 * OnDestroy calls in static counters, which the fixture resets before each test. One parameterized
 * suite takes weak handles from a case, steps the engine and expects the objects gone; the other
 * toggles a parent and expects the remaining components to follow. In both, teardown is right when
 * the destroy count equals the awake count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/scene/Component.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident {

// Hooks that destroy, reparent or throw while the engine is walking the very
// objects they change. The sanitizer build turns a use after free here into a
// failure; the counts catch the walks that skip an object.
namespace host {
namespace {

using HookFn = std::function<void(Component&)>;

struct Hooks {
    HookFn awake, enable, start, disable, destroy;
};

// The counters are static because the instances under test may be gone by the time a test reads
// its totals. Both rise before the hook runs, so a hook that destroys its own component is still
// counted.
class Hooked : public Component {
public:
    explicit Hooked(Hooks hooks = {}) : hooks_(std::move(hooks)) {}
    static inline int awakes = 0;
    static inline int destroys = 0;

protected:
    void Awake() override {
        ++awakes;
        Call(hooks_.awake);
    }
    void OnEnable() override { Call(hooks_.enable); }
    void Start() override { Call(hooks_.start); }
    void OnDisable() override { Call(hooks_.disable); }
    void OnDestroy() override {
        ++destroys;
        Call(hooks_.destroy);
    }

private:
    // Calling an empty std::function throws std::bad_function_call, so hooks a case leaves unset
    // are skipped. No member is read after fn returns, because the hook may have destroyed this
    // component.
    void Call(const HookFn& fn) {
        if (fn) fn(*this);
    }
    Hooks hooks_;
};

class HookReentrancyTest : public test::EngineFixture {
protected:
    // Static counts outlive a test, so without this reset one case's totals would carry over into
    // the next when both run in the same process.
    HookReentrancyTest() { Hooked::awakes = Hooked::destroys = 0; }
};

// Every object a case hands back must be gone after two frames, and every
// component that woke must have been told it was destroyed, exactly once.
struct DestroyCase {
    const char* name;
    std::function<std::vector<Ref<Object>>()> run;
};

class DestroyInsideHookTest : public HookReentrancyTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyInsideHookTest, FreesOnceWithoutTouchingFreedMemory) {
    auto doomed = GetParam().run();
    Step(2);
    for (auto& ref : doomed) EXPECT_EQ(ref.raw(), nullptr);
    // Comparing the two counts, not a fixed number, lets one check serve cases with different
    // numbers of components. A second OnDestroy makes destroys too high, a missed one too low.
    EXPECT_EQ(Hooked::destroys, Hooked::awakes);
}

SceneObject* Parented(const char* name, SceneObject* parent) {
    return SceneObject::Create(name, &parent->transform());
}

const DestroyCase kDestroyCases[] = {
    {"ParentFromChildOnDisableWhileTheParentDeactivates",
     []() -> std::vector<Ref<Object>> {
         auto* parent = SceneObject::Create("P");
         auto* child = Parented("C", parent);
         // Deactivating P reaches C's OnDisable, which destroys P together with C and D while the
         // deactivation walk is still inside that subtree.
         child->AddComponent<Hooked>(Hooks{.disable = [parent](Component&) { Object::DestroyImmediate(parent); }});
         Parented("D", parent)->AddComponent<Hooked>();
         parent->SetActive(false);
         return {parent, child};
     }},
    {"OwnObjectFromOnDestroyDuringDeferredTeardown",
     []() -> std::vector<Ref<Object>> {
         auto* go = SceneObject::Create("A");
         go->AddComponent<Hooked>(Hooks{.destroy = [](Component& c) { Object::DestroyImmediate(&c.sceneObject()); }});
         go->AddComponent<Hooked>();
         Object::Destroy(go);
         return {go};
     }},
    {"ParentFromChildOnDestroy",
     []() -> std::vector<Ref<Object>> {
         auto* parent = SceneObject::Create("P");
         auto* child = Parented("C", parent);
         child->AddComponent<Hooked>(Hooks{.destroy = [parent](Component&) { Object::DestroyImmediate(parent); }});
         // Handles to both objects exist before destruction starts, because the hook destroys the
         // parent from inside its child's own teardown.
         std::vector<Ref<Object>> doomed{parent, child};
         Object::DestroyImmediate(child);
         return doomed;
     }},
    {"OwnObjectFromOnDisableOfADestroyedComponent",
     []() -> std::vector<Ref<Object>> {
         auto* go = SceneObject::Create("A");
         auto* c = go->AddComponent<Hooked>(
             Hooks{.disable = [](Component& self) { Object::DestroyImmediate(&self.sceneObject()); }});
         Object::DestroyImmediate(c);
         return {go};
     }},
    {"ItselfFromAwake",
     []() -> std::vector<Ref<Object>> {
         auto* go = SceneObject::Create("A");
         // Awake runs inside AddComponent on an active object, so the component is already
         // destroyed when the call returns. Only c goes back as doomed, since its object lives on.
         auto* c = go->AddComponent<Hooked>(Hooks{.awake = [](Component& self) { Object::DestroyImmediate(&self); }});
         EXPECT_TRUE(c->isDestroyed()) << "AddComponent still hands back a readable component";
         EXPECT_EQ(go->GetComponent<Hooked>(), nullptr);
         return {c};
     }},
    {"SiblingThatWaitsForItsStart",
     []() -> std::vector<Ref<Object>> {
         auto* go = SceneObject::Create("A");
         // The first hook is built before the second component exists, so it captures a shared
         // slot that is filled afterwards. It is read only when Start runs, in the first Step.
         auto later = std::make_shared<Component*>();
         go->AddComponent<Hooked>(Hooks{.start = [later](Component& self) {
             Object::DestroyImmediate(*later);
             Object::Destroy(&self.sceneObject());
         }});
         *later = go->AddComponent<Hooked>();
         return {go, *later};
     }},
    {"AnotherRootWhileTheSceneUnloads",
     []() -> std::vector<Ref<Object>> {
         auto* b = SceneObject::Create("B");
         auto* a = SceneObject::Create("A");
         // B was created first, so A is moved ahead of it. A's OnDestroy can then remove B while B
         // is still waiting for its turn.
         a->transform().SetAsFirstSibling();
         a->AddComponent<Hooked>(Hooks{.destroy = [b](Component&) { Object::DestroyImmediate(b); }});
         b->AddComponent<Hooked>();
         SceneManager::Current().RegisterBuiltIn("Next", nullptr);
         SceneManager::Current().LoadScene("Next");
         return {a, b};
     }},
    {"OwnObjectFromOnEnableWhileTheParentActivates",
     []() -> std::vector<Ref<Object>> {
         auto* parent = SceneObject::Create("P");
         // Starting inactive delays both components' Awake and OnEnable until the final
         // SetActive(true). If the hook destroys the child before the second component has woken,
         // that one adds to neither count and the totals still match.
         parent->SetActive(false);
         auto* child = Parented("C", parent);
         child->AddComponent<Hooked>(Hooks{.enable = [](Component& c) { Object::DestroyImmediate(&c.sceneObject()); }});
         child->AddComponent<Hooked>();
         parent->SetActive(true);
         return {child};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DestroyInsideHookTest, ::testing::ValuesIn(kDestroyCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A hook that destroys or moves an object out of the list being walked must
// not make the walk skip the next one.
struct WalkCase {
    const char* name;
    Hooks firstHooks;  // on the first child of the parent that is toggled
};

class WalkSurvivesChangesTest : public HookReentrancyTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkSurvivesChangesTest, EveryOtherComponentFollowsTheParent) {
    auto* parent = SceneObject::Create("P");
    auto* first = Parented("First", parent);
    // The hook may destroy First during the toggle, so the raw pointer is used afterwards only
    // once this handle reports it alive.
    Ref<SceneObject> firstRef(first);
    first->AddComponent<Hooked>(GetParam().firstHooks);
    auto* sameObject = first->AddComponent<Hooked>();
    auto* sibling = Parented("Sibling", parent)->AddComponent<Hooked>();
    auto* nephew = Parented("Nephew", &sibling->sceneObject())->AddComponent<Hooked>();

    parent->SetActive(false);
    std::vector<Hooked*> below{sibling, nephew};
    // The alive check must come first, as it guards the dereference of first. When First moved out
    // or died, its second component no longer follows the parent and is left out; when only the
    // first component died, it is still expected to follow.
    if (firstRef.alive() && first->transform().parent() == &parent->transform()) below.push_back(sameObject);
    for (auto* c : below) EXPECT_FALSE(c->isActiveAndEnabled()) << c->sceneObject().name();
    parent->SetActive(true);
    for (auto* c : below) EXPECT_TRUE(c->isActiveAndEnabled()) << c->sceneObject().name();

    Object::Destroy(parent);
    // After moving out, First is no longer below the parent. Without its own Destroy, the two
    // components on it would miss OnDestroy, giving 4 awakes against 2 destroys.
    if (firstRef.alive()) Object::Destroy(first);
    Step();
    EXPECT_EQ(Hooked::destroys, Hooked::awakes);
}

// Each hook removes an entry from a list being walked. If First leaves index 0, Sibling slides
// into its place, and a plain index walk moving on to 1 would miss it.
const WalkCase kWalkCases[] = {
    {"FirstChildMovesItselfOut", {.disable = [](Component& c) { c.transform().SetParent(nullptr); }}},
    {"FirstChildDestroysItselfNow", {.disable = [](Component& c) { Object::DestroyImmediate(&c.sceneObject()); }}},
    {"FirstComponentDestroysItselfNow", {.disable = [](Component& c) { Object::DestroyImmediate(&c); }}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkSurvivesChangesTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HookReentrancyTest, DestroyingAnEarlierComponentDuringTeardownSkipsNoOther) {
    auto* go = SceneObject::Create("A");
    auto* first = go->AddComponent<Hooked>();
    // The second component destroys the first during the object's teardown. Exactly 3 is expected:
    // 4 would mean the first heard OnDestroy twice, 2 that the third was skipped.
    go->AddComponent<Hooked>(Hooks{.destroy = [first](Component&) { Object::DestroyImmediate(first); }});
    go->AddComponent<Hooked>();
    Object::DestroyImmediate(go);
    EXPECT_EQ(Hooked::destroys, 3);
}

}  // namespace
}  // namespace host

}  // namespace resident

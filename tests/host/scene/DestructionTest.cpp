/*
 * Destroys scene objects, components and the whole engine and checks when they stop counting as
 * alive, when they are freed and when their teardown callbacks run. A deferred Destroy marks its
 * target at once and frees it at the end of the frame, so the tests look both before and after
 * Step. Ref tells the two stages apart: alive() turns false with the mark, and raw() turns null
 * when the object is freed.
 */
#include <gtest/gtest.h>

#include "host/scene/Component.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

struct Probe : Component {
    // Has to point at the test's counter before teardown, since OnDestroy writes through it.
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

using DestructionTest = test::EngineFixture;

TEST_F(DestructionTest, DeferredDestroyMarksAtOnceAndFreesAtEndOfFrame) {
    int count = 0;
    auto* root = SceneObject::Create("Root");
    auto* child = SceneObject::Create("Child", &root->transform());
    auto* probe = child->AddComponent<Probe>();
    probe->destroyed = &count;
    Ref<SceneObject> rootRef(root);
    Ref<Probe> probeRef(probe);

    Object::Destroy(root);
    EXPECT_FALSE(rootRef.alive());
    EXPECT_FALSE(probeRef.alive()) << "the whole subtree is marked";
    EXPECT_NE(rootRef.raw(), nullptr) << "memory stays until the end of the frame";
    EXPECT_EQ(count, 0);

    Step();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rootRef.raw(), nullptr);
    EXPECT_EQ(probeRef.raw(), nullptr);
    EXPECT_EQ(engine().scenes().activeScene().rootCount(), 0);
}

TEST_F(DestructionTest, ImmediateDestroyFreesNow) {
    int count = 0;
    auto* go = SceneObject::Create("A");
    go->AddComponent<Probe>()->destroyed = &count;
    Ref<SceneObject> ref(go);
    Object::DestroyImmediate(go);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ref.raw(), nullptr);
    Step();
    EXPECT_EQ(count, 1) << "no second teardown";
}

TEST_F(DestructionTest, DestroyingAComponentKeepsItsObject) {
    int count = 0;
    auto* go = SceneObject::Create("A");
    auto* p = go->AddComponent<Probe>();
    p->destroyed = &count;
    Object::Destroy(p);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr) << "a destroyed component is no longer found";
    Step();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(go->components().empty());
    EXPECT_FALSE(go->isDestroyed());
}

TEST_F(DestructionTest, DelayedDestroyWaitsForGameTime) {
    auto* go = SceneObject::Create("A");
    Ref<SceneObject> ref(go);
    Object::Destroy(go, 0.5f);
    // Ten frames make 0.4 s, short of the 0.5 s delay; three more make 0.52 s, and by the end of
    // them the object is freed as well as marked.
    Step(10, 0.04);
    EXPECT_TRUE(ref.alive());
    Step(3, 0.04);
    EXPECT_EQ(ref.raw(), nullptr);
}

TEST_F(DestructionTest, DestroyTokenFiresAtTeardownAndPlainOwnersNeverDie) {
    auto* go = SceneObject::Create("A");
    auto* c = go->AddComponent<Component>();
    auto token = c->destroyCancellationToken();
    Owner engineOwner = Owner::Of(go);
    int plain = 0;
    Owner plainOwner = Owner::Plain(&plain);
    Object::Destroy(go);
    EXPECT_FALSE(engineOwner.alive());
    // The mark alone does not cancel; the token fires when the component is torn down at the end
    // of the frame.
    EXPECT_FALSE(token.isCancellationRequested());
    Step();
    EXPECT_TRUE(token.isCancellationRequested());
    EXPECT_TRUE(plainOwner.alive());
}

TEST_F(DestructionTest, EngineShutdownTearsEverythingDown) {
    int count = 0;
    auto* a = SceneObject::Create("A");
    a->AddComponent<Probe>()->destroyed = &count;
    auto* b = SceneObject::Create("B");
    // Kept across scene loads, yet shutdown has to reach this object too, which the count of 2
    // shows.
    SceneObject::DontDestroyOnLoad(b);
    b->AddComponent<Probe>()->destroyed = &count;
    ShutDown();
    EXPECT_EQ(count, 2);
}

TEST_F(DestructionTest, ACallbackDisposedByAnEarlierOneNoLongerRuns) {
    // The usual shape: the first callback ends the wait that owns the second
    // registration, and the second would touch what that wait left behind.
    auto* go = SceneObject::Create("A");
    auto token = go->AddComponent<Component>()->destroyCancellationToken();
    CancellationRegistration second;
    bool secondRan = false;
    // Captures `second` by reference because this callback is registered before `second` is
    // assigned.
    auto first = token.Register([&] { second.Dispose(); });
    second = token.Register([&] { secondRan = true; });
    Object::DestroyImmediate(go);
    EXPECT_FALSE(secondRan);
}

TEST_F(DestructionTest, ASourceFreedByItsOwnCallbackFinishesCancelling) {
    auto source = std::make_unique<CancellationSource>();
    int ran = 0;
    // The source is freed while its own Cancel is still going through the callbacks. The one
    // registered after this still has to run, so `ran` reaches 2.
    auto a = source->token().Register([&] {
        ++ran;
        source.reset();
    });
    auto b = source->token().Register([&] { ++ran; });
    source->Cancel();
    EXPECT_EQ(ran, 2);
}

TEST_F(DestructionTest, AnObjectBeingDestroyedIsFoundNeitherByNameNorByPath) {
    auto* root = SceneObject::Create("Root");
    auto* child = SceneObject::Create("Child", &root->transform());
    ASSERT_EQ(SceneObject::Find("Root/Child"), child);
    Object::Destroy(child);
    // No frame has been stepped, so the child is marked but not yet freed, and both lookups
    // already pass over it.
    EXPECT_EQ(SceneObject::Find("Child"), nullptr);
    EXPECT_EQ(SceneObject::Find("Root/Child"), nullptr);
}

}  // namespace
}  // namespace resident::host

/*
 * Checks how scenes replace one another: scenes are registered with builder callbacks, a load is
 * requested, and stepping the engine carries it out. Loads are deferred, so the tests step frames
 * between requesting a load and looking at its result. A component with static counters tells them
 * how many objects woke and how many were torn down. The cases also cover refused requests,
 * withheld activation, objects kept across scenes and a builder that throws.
 */
#include <gtest/gtest.h>

#include "host/scene/Component.h"
#include "host/scene/ObjectFinder.h"
#include "host/scene/SceneManager.h"
#include "host/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

// The counters are static because they must outlive the destroyed components whose OnDestroy they
// count.
struct Marker : Component {
    static inline int awakes = 0;
    static inline int destroys = 0;
    void Awake() override { ++awakes; }
    void OnDestroy() override { ++destroys; }
};

class SceneLoadingTest : public test::EngineFixture {
protected:
    SceneLoadingTest() {
        // Statics carry over between tests in one process, so both counts start again at zero for
        // each fixture.
        Marker::awakes = Marker::destroys = 0;
        auto& scenes = engine().scenes();
        // Registration order gives the build index: Boot gets 0 and Main gets 1, and one test
        // loads Main by that number.
        scenes.RegisterBuiltIn("Boot", [](Scene&) { SceneObject::Create("BootRoot")->AddComponent<Marker>(); });
        scenes.RegisterBuiltIn("Main", [](Scene&) { SceneObject::Create("MainRoot")->AddComponent<Marker>(); });
    }
    SceneManager& scenes() { return engine().scenes(); }
};

TEST_F(SceneLoadingTest, SynchronousLoadReplacesTheActiveSceneNextFrame) {
    EXPECT_EQ(scenes().BuildIndexOf("Main"), 1);
    ASSERT_TRUE(scenes().LoadScene("Boot"));
    EXPECT_EQ(SceneObject::Find("BootRoot"), nullptr);
    Step();
    EXPECT_EQ(scenes().activeScene().name(), "Boot");
    EXPECT_EQ(scenes().activeScene().buildIndex(), 0);
    EXPECT_NE(SceneObject::Find("BootRoot"), nullptr);

    ASSERT_TRUE(scenes().LoadScene(1));
    Step();
    EXPECT_EQ(scenes().activeScene().name(), "Main");
    EXPECT_EQ(SceneObject::Find("BootRoot"), nullptr);
    EXPECT_EQ(Marker::destroys, 1);
}

TEST_F(SceneLoadingTest, UnknownSceneIsRefusedWithAnError) {
    EXPECT_FALSE(scenes().LoadScene("Nowhere"));
    // With two scenes registered the valid indices are 0 and 1, so 7 is out of range.
    EXPECT_FALSE(scenes().LoadScene(7));
    EXPECT_EQ(scenes().LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Nowhere"));
}

TEST_F(SceneLoadingTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = scenes().LoadSceneAsync("Main");
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    bool completed = false;
    op->OnCompleted([&](AsyncOperation&) { completed = true; });
    Step(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    // No Awake after five frames shows that MainRoot's marker is not brought to life before
    // activation.
    EXPECT_EQ(Marker::awakes, 0);

    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().activeScene().name(), "Main");
    EXPECT_EQ(Marker::awakes, 1);
}

TEST_F(SceneLoadingTest, PersistentObjectsSurviveSceneChanges) {
    scenes().LoadScene("Boot");
    Step();
    auto* keeper = SceneObject::Create("Keeper");
    auto* child = SceneObject::Create("KeeperChild", &keeper->transform());
    // The marker sits on the child, so the destroy count would reach 2 if the child were lost with
    // the Boot scene.
    child->AddComponent<Marker>();
    SceneObject::DontDestroyOnLoad(child);  // moves the whole root
    EXPECT_EQ(keeper->scene(), &scenes().persistentScene());
    EXPECT_EQ(child->scene(), &scenes().persistentScene());

    scenes().LoadScene("Main");
    Step();
    EXPECT_EQ(SceneObject::Find("Keeper/KeeperChild"), child);
    EXPECT_EQ(SceneObject::Find("BootRoot"), nullptr);
    EXPECT_EQ(Marker::destroys, 1) << "only the boot scene's marker died";
}

TEST_F(SceneLoadingTest, ObjectsCreatedByTeardownHooksDuringASceneChangeAreTornDownToo) {
    struct Spawner : Component {
        void OnDestroy() override { SceneObject::Create("Orphan")->AddComponent<Marker>(); }
    };
    // Old's teardown runs during the change to Main and creates an object at that moment, which
    // must not end up in Main.
    SceneObject::Create("Old")->AddComponent<Spawner>();
    scenes().LoadScene("Main");
    Step();
    EXPECT_EQ(SceneObject::Find("Orphan"), nullptr);
    EXPECT_EQ(Marker::awakes, 2) << "the orphan and the new scene's root";
    EXPECT_EQ(Marker::destroys, 1) << "the orphan heard it was destroyed";
}

TEST_F(SceneLoadingTest, ABuilderThatThrowsStillCompletesTheLoad) {
    scenes().RegisterBuiltIn("Broken", [](Scene&) {
        SceneObject::Create("BeforeTheFault");
        throw std::runtime_error("builder failed");
    });
    auto op = scenes().LoadSceneAsync("Broken");
    // The builder's exception must end up in the log and not escape from Step.
    Step(3);
    EXPECT_TRUE(op->isDone()) << "whoever awaits the load is not left hanging";
    EXPECT_EQ(scenes().activeScene().name(), "Broken");
    EXPECT_TRUE(log().Contains(LogLevel::Error, "builder failed"));
}

TEST_F(SceneLoadingTest, FindObjectsOfTypeSearchesEveryLoadedSceneAndSkipsInactiveUnlessAsked) {
    auto* a = SceneObject::Create("A");
    a->AddComponent<Marker>();
    auto* hidden = SceneObject::Create("Hidden", &a->transform());
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    auto* kept = SceneObject::Create("Kept");
    kept->AddComponent<Marker>();
    SceneObject::DontDestroyOnLoad(kept);

    // A and Kept count, the latter from the persistent scene. Hidden is inactive and joins them
    // when true is passed, giving 3.
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 3u);
    EXPECT_EQ(FindObjectOfType<Marker>(), a->GetComponent<Marker>());
    // Kept's marker is the one left, and no Step is needed before the query skips A's.
    Object::Destroy(a);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u) << "an object being destroyed is not found";
}

}  // namespace
}  // namespace resident::host

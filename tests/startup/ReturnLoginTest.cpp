/*
 * Checks the way back from a running game to a start scene. The fixture boots a scene until the
 * main logic runs, then places a ReturnLoginSceneLogic, which removes the scene roots together
 * with the controller and loads the next scene. The tests look at the world between these two
 * moments and again once the new scene's controller has taken over. GameMgr's statics and the
 * loaded module outlive the change, and that is what lets the second controller skip the load.
 */
#include <gtest/gtest.h>

#include "crates/Crates.h"
#include "host/scene/SceneManager.h"
#include "host/tween/Tween.h"
#include "startup/HandOverFixture.h"
#include "startup/ReturnLoginSceneLogic.h"

namespace resident {

namespace {

class ReturnLoginTest : public startup_test::HandOverFixture {
protected:
    // Boots `scene` with the demo content until its entry object runs.
    void BootToEntry(std::string_view scene) {
        Serve(MainLogic());
        Boot(scene);
        ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));
        // The first boot logged its own load; clearing it lets a later check for an absent line
        // speak of the return alone.
        log().Clear();
    }

    // Places the return as the main logic does and runs it until the next
    // scene is active; `midway` sees the world right after the roots went.
    void Return(const std::function<void()>& midway = {}) {
        // The reference turns empty when its object is destroyed, which is the sign awaited below
        // that the roots are gone.
        const host::Ref<GameMgr> controller = GameMgr::Instance.value();
        host::SceneObject::Create("Return")->AddComponent<ReturnLoginSceneLogic>();
        ASSERT_TRUE(RunUntil([&] { return !controller; }, 5));
        if (midway) midway();
        // Scenes are compared by address, because a battle that loads battle again would keep the
        // same name.
        const host::Scene* before = &host::SceneManager::GetActiveScene();
        ASSERT_TRUE(RunUntil([&] { return &host::SceneManager::GetActiveScene() != before; }, 5));
        Step(2);
    }
};

TEST_F(ReturnLoginTest, FromBattleLoadsBattleAgainAndOnlyTheProcessWideObjectsSurviveTheSweep) {
    BootToEntry("battle");
    // Starting a tween brings its runtime object into being, and the long delay keeps the call
    // pending throughout the test.
    host::Tween::DelayedCall(1000, [] {});
    const host::Ref<GameMgr> first = GameMgr::Instance.value();
    const host::Ref<host::SceneObject> tweens = host::Tween::runtimeObject();
    const host::Ref<host::SceneObject> updater = crates::Crates::updater();
    const host::Ref<host::SceneObject> downloader = crates::Crates::downloader();
    const host::Ref<host::SceneObject> bystander = host::SceneObject::Create("SomeSceneObject");
    // The survivors must exist beforehand, or finding them afterwards would not show that the
    // sweep spared them.
    ASSERT_TRUE(first && tweens && updater && downloader);

    Return([&] {
        EXPECT_FALSE(first) << "the controller goes with the roots";
        EXPECT_FALSE(bystander);
        EXPECT_TRUE(tweens);
        EXPECT_TRUE(updater);
        EXPECT_TRUE(downloader);
    });
    EXPECT_TRUE(log().Contains(host::LogLevel::Info, "Return Login"));
    EXPECT_EQ(host::SceneManager::GetActiveScene().name(), "battle");
    EXPECT_TRUE(tweens) << "the tween runtime lives for the process";
    ASSERT_NE(GameMgr::Instance.get(), nullptr) << "the new scene's controller takes over";
    EXPECT_FALSE(GameMgr::Instance.value() == first);
    EXPECT_EQ(GameMgr::Instance->CurrentStartMode, StartMode::FromBattle);
    // The registry carries over, so the new controller goes straight to the entry object.
    EXPECT_TRUE(GameMgr::LoadedCLR);
    ASSERT_TRUE(RunUntil([&] { return EntryStarted(); }));
    EXPECT_FALSE(log().Contains("State(GameMgr Load Program Start)"));
}

TEST_F(ReturnLoginTest, ForceSceneWinsOverTheMode) {
    BootToEntry("battle");
    // Set after the boot, so it affects the return alone; without it the battle mode would lead
    // back to "battle".
    ReturnLoginSceneLogic::ForceScene = "main";
    Return();
    EXPECT_EQ(host::SceneManager::GetActiveScene().name(), "main");
    ASSERT_NE(GameMgr::Instance.get(), nullptr);
    EXPECT_EQ(GameMgr::Instance->CurrentStartMode, StartMode::FromMain);
    EXPECT_TRUE(RunUntil([&] { return EntryStarted(); })) << "the main scene's controller hands over again";
}

TEST_F(ReturnLoginTest, OtherModesAndNoControllerReturnToTheFirstScene) {
    // Modes without a scene of their own to return to, including None, go to the login scene.
    for (auto mode : {StartMode::FromBattleAuto, StartMode::FromLogin, StartMode::FromDialog, StartMode::None})
        EXPECT_EQ(ReturnLoginSceneLogic::SceneFor(mode), "login");
    EXPECT_EQ(ReturnLoginSceneLogic::SceneFor(StartMode::FromMain), "main");
    EXPECT_EQ(ReturnLoginSceneLogic::SceneFor(StartMode::FromBattle), "battle");

    BootToEntry("battleAuto");
    Return();
    // Index 0 is the first scene of the build list.
    EXPECT_EQ(host::SceneManager::GetActiveScene().buildIndex(), 0);
}

}  // namespace

}  // namespace resident

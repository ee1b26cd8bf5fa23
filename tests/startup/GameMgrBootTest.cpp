/*
 * Wakes a GameMgr inside the test engine and checks what it leaves behind: the static registry,
 * the culture, the shader globals and the log. Create wakes the controller before it returns, so
 * wake-up effects are checked right after it, while effects of its start need Step to run frames.
 * The registry is static, so a test that makes controllers in turn destroys each one before the
 * next, unless the duplicate is its subject. The closing tests call static helpers for addresses,
 * version settings and progress without any controller.
 */
#include <gtest/gtest.h>

#include "core/LogMgr.h"
#include "core/NotificationCentre.h"
#include "crates/CratesOperation.h"
#include "crates/CratesSettings.h"
#include "host/app/Screen.h"
#include "host/app/ShaderGlobals.h"
#include "host/input/Input.h"
#include "host/localization/CultureInfo.h"
#include "host/object/TypeRegistry.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/FrameWaits.h"
#include "registry/EventConst.h"
#include "registry/GameConfig.h"
#include "resources/AudioMgr.h"
#include "resources/PoolManager.h"
#include "resources/ResMgr.h"
#include "sdk/StatisticSDKMgr.h"
#include "startup/GameMgr.h"
#include "startup/GlobalEnter.h"
#include "startup/HandOverFixture.h"
#include "startup/StartupFixture.h"

namespace resident {

namespace {

using host::LogLevel;

class GameMgrBootTest : public startup_test::StartupFixture {
protected:
    GameMgrBootTest() {
        GlobalEnter::RegisterTypes();
        KeepContentOnLoopback();
    }

    // A controller made as a scene makes it: the settings are in place before
    // it wakes. Its start then only says its mode, so that no fetch is still
    // in flight when the test ends.
    GameMgr* Create(std::function<void(GameMgr&)> settings = {}) {
        auto* object = host::SceneObject::Create("Controller");
        object->SetActive(false);
        auto* controller = object->AddComponent<GameMgr>();
        if (settings) settings(*controller);
        object->SetActive(true);
        // The mode is overwritten after the wake-up but before the first frame, so it is the one
        // the start will see. A test that wants another path has to assign it again before its
        // first Step, as the login test does.
        controller->CurrentStartMode = StartMode::FromAssetTest;
        return controller;
    }
};

TEST_F(GameMgrBootTest, CreationFillsTheRegistryInOrderAndSurvivesSceneChanges) {
    GameMgr* controller = Create();
    ASSERT_EQ(GameMgr::Instance.get(), controller);
    EXPECT_EQ(GameMgr::RootSceneObject.get(), &controller->sceneObject());
    // The object was created as "Controller", so this name can only come from the wake-up, which
    // also moves the object to the persistent scene.
    EXPECT_EQ(controller->sceneObject().name(), "GameMgr");
    EXPECT_EQ(controller->sceneObject().scene(), &host::SceneManager::Current().persistentScene());
    EXPECT_TRUE(GameMgr::LogMgr && GameMgr::UpdateMgr && GameMgr::MonitorMgr && GameMgr::CoroutineMgr && GameMgr::NC &&
                GameMgr::SpriteMgr && GameMgr::PaySDKMgr && GameMgr::LoginSDKMgr && GameMgr::StatisticSDKMgr &&
                GameMgr::AdSDKMgr && GameMgr::WhatTheFuckSDKMgr);
    ASSERT_TRUE(GameMgr::ResMgr);
    EXPECT_EQ(GameMgr::ResMgr->sceneObject().name(), "ResMgr");
    EXPECT_EQ(GameMgr::ResMgr->transform().parent(), &controller->transform());
    EXPECT_EQ(GameMgr::ResMgr->emptyFile(), "ResMgr_Empty.png") << "made from the built-in template";
    std::vector<std::string> children;
    for (auto* child : controller->transform().children()) children.push_back(child->sceneObject().name());
    const auto pools = std::find(children.begin(), children.end(), "PoolManager");
    const auto resources = std::find(children.begin(), children.end(), "ResMgr");
    ASSERT_NE(pools, children.end());
    ASSERT_NE(resources, children.end());
    EXPECT_LT(pools, resources);
    ASSERT_TRUE(GameMgr::PoolManager && GameMgr::AudioMgr);
    EXPECT_EQ(GameMgr::PoolManager->sceneObject().name(), "PoolManager");
    EXPECT_EQ(&GameMgr::AudioMgr->sceneObject(), &controller->sceneObject());
    EXPECT_EQ(host::Application::targetFrameRate(), 60);
    EXPECT_EQ(host::Screen::sleepTimeout(), host::SleepTimeout::NeverSleep);
    EXPECT_EQ(host::CultureInfo::CurrentCulture(), "en-US");
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "[GameMgr] : GetATTrackingManagerAuthorizationStatus Authorized"));

    // "MainSceneDestroy" empties the adapter table again.
    GameMgr::Register(GameSDKType::Ad, "SomeAdapter");
    GameMgr::NC->Post(EventConst::MainSceneDestroy);
    for (const auto& [kind, types] : GameMgr::SDKDic()) EXPECT_TRUE(types.empty());
}

TEST_F(GameMgrBootTest, StartUpHookSetsTheWorldBendingGlobalsAndRegistersTheResidentTypes) {
    // The type is removed first, so finding it below proves that Load registers types itself and
    // does not merely profit from the fixture's constructor.
    host::TypeRegistry::Unregister("ReturnLoginSceneLogic");
    GlobalEnter::Load();
    EXPECT_EQ(host::ShaderGlobals::GetVector("KS_RollWorld"), host::Vec4(0, 1, 0, 0));
    // The nines are the fallback for a global that was never set. With a zero fallback the check
    // would pass even if the hook left this global alone.
    EXPECT_EQ(host::ShaderGlobals::GetVector("KS_RollWorld_Fog", {9, 9, 9, 9}), host::Vec4(0, 0, 0, 0));
    EXPECT_EQ(host::ShaderGlobals::GetVector("KS_RollWorld_FogRange", {9, 9, 9, 9}), host::Vec4(0, 0, 0, 0));
    for (const char* type : {"GameMgr", "ResMgr", "CoroutineMgr", "ConstMgr", "PoolManager", "AudioMgr",
                             "ReturnLoginSceneLogic", "ArenaUploadMgr", "IncludeEverything", "TypeRef", "GameEntry"})
        EXPECT_NE(host::TypeRegistry::Find(type), nullptr) << type;
}

TEST_F(GameMgrBootTest, CultureFailureIsLoggedWithItsStackTrace) {
    host::CultureInfo::SetDefaultThreadCurrentCulture("");
    Create();
    bool found = false;
    // One log entry may span several lines, so the newline is searched inside the entry. Each
    // matching entry overwrites the result, so the last one decides.
    for (const auto& line : log().lines(LogLevel::Error))
        if (line.starts_with("SaveCulture Error : "))
            found = line.find("\n") != std::string::npos && line.find("  at ") != std::string::npos;
    EXPECT_TRUE(found) << "message, newline, stack trace";
}

TEST_F(GameMgrBootTest, RegistrySlotsKnowWhenTheirServiceIsGone) {
    GameMgr* controller = Create();
    ASSERT_TRUE(GameMgr::NC && GameMgr::ResMgr);
    // No frame runs between the destruction and the checks, so the slots have to read null at
    // once. ResMgr sits on a child object and goes with its parent.
    host::Object::DestroyImmediate(&controller->sceneObject());
    EXPECT_EQ(GameMgr::NC.get(), nullptr);
    EXPECT_EQ(GameMgr::ResMgr.get(), nullptr);
    EXPECT_EQ(GameMgr::Instance.get(), nullptr);
}

TEST_F(GameMgrBootTest, ASecondControllerResetsCultureAndGlobalsThenDestroysItsOwnObject) {
    GameMgr* first = Create();
    // Both values are changed after the first controller has set up, so finding them reset shows
    // that the second one does this work although it gives way.
    host::ShaderGlobals::SetVector("KS_RollWorld_FogRange", {1, 2, 3, 4});
    host::CultureInfo::SetDefaultThreadCurrentCulture("fr-FR");
    GameMgr* second = Create();
    // A Ref reads false once its object counts as destroyed. It is checked before any Step, so the
    // duplicate must have given itself up during its wake-up.
    const host::Ref<host::SceneObject> secondObject = &second->sceneObject();
    EXPECT_EQ(host::CultureInfo::CurrentCulture(), "en-US");
    const host::Vec4 range = host::ShaderGlobals::GetVector("KS_RollWorld_FogRange");
    EXPECT_EQ(range.x, 9999);
    EXPECT_EQ(range.y, 9999);
    EXPECT_FALSE(secondObject) << "the duplicate destroys its own object";
    EXPECT_EQ(GameMgr::Instance.get(), first);
    Step(2);
    // The newline in the pattern matters: the first controller is in a test mode, whose "[GameMgr]
    // StartLogic FromAssetTest" line would match without it.
    EXPECT_FALSE(log().Contains("[GameMgr] Start\n"));
}

TEST_F(GameMgrBootTest, SceneSettingsDecideTheLogSwitchesAndTheDeferredPlatformStart) {
    GameMgr* controller = Create([](GameMgr& c) {
        c.LogAssetPackage = true;
        c._initializePlatformServicesAfterFirstFrame = true;
    });
    EXPECT_TRUE(crates::CratesSettings::logEnabled.value()) << "Info is above Debug";
    EXPECT_FALSE(log().Contains("SDK Initial Start")) << "the platform start waits for the login view";
    EXPECT_TRUE(controller->_initializePlatformServicesAfterFirstFrame);
}

TEST_F(GameMgrBootTest, DeferredPlatformStartRunsAfterTheLoginViewsFirstFrameOnlyForTheSameView) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "view replaced" : "same view");
        auto* view = startup_test::RecordingLoginView::Create();
        GameMgr* controller = Create([](GameMgr& c) { c._initializePlatformServicesAfterFirstFrame = true; });
        // As the login scene's controller: its start (in the next frame) takes the login path.
        controller->CurrentStartMode = StartMode::FromLogin;
        EXPECT_EQ(view->initials, 0);
        Step();
        // The new view takes over LoginViewInstance while the old one still exists, so identity is
        // what counts: the old view gets no Initial call, and the flag stays set because the start
        // never happened.
        if (replaced) startup_test::RecordingLoginView::Create();
        Step(3);
        EXPECT_EQ(view->initials, replaced ? 0 : 1);
        EXPECT_EQ(log().Contains(LogLevel::Info, "[StartupTiming] loginFirstFrameCompleted frame="), !replaced);
        EXPECT_EQ(controller->_initializePlatformServicesAfterFirstFrame, replaced);
        // Without this the next pass would create a duplicate, which destroys itself. The log is
        // cleared too, since the second pass expects a line to be absent that the first one wrote.
        host::Object::DestroyImmediate(&controller->sceneObject());
        log().Clear();
    }
}

TEST_F(GameMgrBootTest, TestModesOnlySayWhichModeTheyAreIn) {
    GameMgr* controller = Create();
    controller->CurrentStartMode = StartMode::FromAssetTest;
    Step(3);
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[GameMgr] StartLogic FromAssetTest"));
    EXPECT_FALSE(log().Contains("ResMgr Initial Start"));
}

TEST_F(GameMgrBootTest, BackKeyAndAnyKeyReachTheMainLogic) {
    struct Case {
        host::RuntimePlatform platform;
        bool escape;
    };
    for (auto [platform, escape] :
         {Case{host::RuntimePlatform::Android, true}, Case{host::RuntimePlatform::WindowsEditor, true},
          Case{host::RuntimePlatform::LinuxPlayer, false}}) {
        host::ApplicationSettings settings = host::Application::settings();
        settings.platform = platform;
        Configure(settings);
        GameMgr* controller = Create();
        int escapes = 0, keys = 0;
        controller->OnEscapeDown = [&] { ++escapes; };
        GameMgr::NC->Add(host::Owner::Plain(this), "GameMgr_OnKeyDown", std::function<void()>([&] { ++keys; }));
        Step();
        host::Input::InjectKeyDown(host::KeyCode::Escape);
        Step();
        EXPECT_EQ(escapes, escape ? 1 : 0);
        // The general key notice is expected on each platform, while Escape reaches OnEscapeDown
        // only on Android and in the Windows editor among these three.
        EXPECT_EQ(keys, 1);
        host::Input::InjectKeyUp(host::KeyCode::Escape);
        // The handlers hold references to this pass's counters, so the controller goes before they
        // leave scope.
        host::Object::DestroyImmediate(&controller->sceneObject());
    }
}

TEST_F(GameMgrBootTest, ContentFileUrlsFollowTheExtensionlessRule) {
    struct Case {
        const char* file;
        const char* url;
    };
    // The part after the last underscore becomes the final name: "_3f2a" turns into "/3f2a.empty".
    // Each occurrence is replaced, hence "x_ab_ab" gives "x/ab.empty/ab.empty". A name without an
    // underscore stays as it is, and so does the ".bundle" file, but a dot alone does not exempt a
    // name, as "Cfg_1.EMPTY" shows.
    for (auto [file, url] :
         {Case{"ui_main_3f2a", "A/ui_main/3f2a.empty"}, Case{"atlas_3f2a.bundle", "A/atlas_3f2a.bundle"},
          Case{"lua_7a9c", "A/lua/7a9c.empty"}, Case{"plain", "A/plain"}, Case{"x_ab_ab", "A/x/ab.empty/ab.empty"},
          Case{"Cfg_1.EMPTY", "A/Cfg/1.EMPTY.empty"}})
        EXPECT_EQ(GameMgr::ContentFileUrl("A", file), url) << file;
}

TEST_F(GameMgrBootTest, SetUpVersionsJoinsTheServerListAddressResourcesKeyAndVersionFolder) {
    auto setting = std::make_shared<GamePackageSetting>(*GameConfig::GamePackageSetting());
    setting->ServerListFileUrl = "http://cdn.example/data/";
    setting->ResourcesKey = "main";
    GameConfig::OverrideGamePackageSetting(setting);
    GameMgr::SetUpVersions();
    EXPECT_EQ(crates::CratesSettings::downloadURL.value(), "http://cdn.example/data/main/bundles-windows");
    EXPECT_EQ(crates::CratesSettings::customVersionFileName.value(), "versions_dev_windows.json");
    EXPECT_EQ(crates::CratesSettings::verifyMode.value(), crates::VerifyMode::Size);
    EXPECT_TRUE(crates::CratesSettings::autoUpdate.value());
    EXPECT_EQ(crates::CratesSettings::UrlOf("ui_main_3f2a"),
              "http://cdn.example/data/main/bundles-windows/ui_main/3f2a.empty");

    // A server group that names its own version file wins over the defaults: the file name is
    // taken from it, and the address ends at the resources key, without the "bundles-windows"
    // folder.
    auto group = std::make_shared<GameServerGroup>();
    group->GameVersionFiles = "versions.json";
    GameConfig::GameServerGroup = group;
    GameMgr::SetUpVersions();
    EXPECT_EQ(crates::CratesSettings::downloadURL.value(), "http://cdn.example/data/main");
    EXPECT_EQ(crates::CratesSettings::customVersionFileName.value(), "versions.json");
}

TEST_F(GameMgrBootTest, CatchProgressRelaysTheAssetPackagesOperationsToo) {
    auto running = std::make_shared<crates::CratesOperation>();
    std::vector<float> seen;
    // The call itself relays 0, the first frame finds 0 unchanged and skips it, 0.5 is relayed
    // once over two frames, and finishing brings the operation's 1 and then the closing 1.
    GameMgr::CatchProgress(running, [&](float p) { seen.push_back(p); }).Forget();
    Step();
    running->progress = 0.5f;
    Step();
    Step();
    running->Finish(true);
    Step();
    // The finished operation's own progress is relayed before the closing 1.
    EXPECT_EQ(seen, (std::vector<float>{0, 0.5f, 1, 1}));

    auto finished = std::make_shared<crates::CratesOperation>();
    finished->Finish(true);
    seen.clear();
    GameMgr::CatchProgress(finished, [&](float p) { seen.push_back(p); }).Forget();
    EXPECT_EQ(seen, (std::vector<float>{0, 1})) << "in the same frame";
}

}  // namespace

}  // namespace resident

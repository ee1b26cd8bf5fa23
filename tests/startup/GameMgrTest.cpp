/*
 * Checks the rules GameMgr applies in its small helpers: scene name to start mode, the log level
 * gate, the SDK table, float comparison, duration rounding and progress relaying. Nearly all of
 * them are static calls on plain values. Only the mode and log level tests add a controller, and
 * they set or call just what they need instead of running its start. Frames are stepped only for
 * progress relaying, where the order of the relayed values is the result.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "host/scene/SceneObject.h"
#include "host/tasks/AsyncOperation.h"
#include "startup/GameMgr.h"
#include "startup/StartupFixture.h"

namespace resident {

namespace {

using host::LogLevel;

class GameMgrTest : public startup_test::StartupFixture {
protected:
    GameMgrTest() { KeepContentOnLoopback(); }
};

TEST_F(GameMgrTest, SceneNameSelectsTheStartMode) {
    struct Case {
        const char* scene;
        StartMode mode;
    };
    // Names are matched with case, so "Main" is not "main". Some modes accept a name that merely
    // contains their word, such as "MySkillMakerScene", and "my_battle_or_die_01" must not end up
    // as the plain battle mode.
    for (auto [scene, mode] : {
             Case{"main", StartMode::FromMain},
             Case{"battle", StartMode::FromBattle},
             Case{"battleAuto", StartMode::FromBattleAuto},
             Case{"login", StartMode::FromLogin},
             Case{"login_cn", StartMode::FromLogin},
             Case{"dialog", StartMode::FromDialog},
             Case{"AssetTest", StartMode::FromAssetTest},
             Case{"HotfixTest", StartMode::FromHotfixTest},
             Case{"BattleCraft", StartMode::FromBattleCraft},
             Case{"MySkillMakerScene", StartMode::FromSkillMaker},
             Case{"my_battle_or_die_01", StartMode::FromBattleOrDie},
             Case{"Main", StartMode::FromOther},
             Case{"Login", StartMode::FromOther},
         }) {
        EXPECT_EQ(GameMgr::ModeForSceneName(scene), mode) << scene;
    }
    // Only "Main" and "Login" are unsupported, so the supported names must not have warned.
    EXPECT_EQ(log().Count(LogLevel::Warning), 2);
}

TEST_F(GameMgrTest, CheckModeLogsTheSceneAndTheChosenMode) {
    auto* go = host::SceneObject::Create("GameMgr");
    auto* mgr = go->AddComponent<GameMgr>();
    mgr->CheckMode();
    const std::string& scene = host::SceneManager::GetActiveScene().name();
    EXPECT_TRUE(log().Contains(LogLevel::Info, "[GameMgr] : CheckMode " + scene));
    EXPECT_EQ(mgr->CurrentStartMode, GameMgr::ModeForSceneName(scene));
    EXPECT_TRUE(log().Contains(LogLevel::Info,
                               std::string("GameMgr : 进入模式 : ") + std::string(ToString(mgr->CurrentStartMode))));
}

TEST_F(GameMgrTest, UnknownSceneWarnsAndFallsBackToOther) {
    EXPECT_EQ(GameMgr::ModeForSceneName("main2"), StartMode::FromOther);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "不支持的进入方式 : main2, 使用默认模式"));
}

TEST_F(GameMgrTest, LogLevelGateBeforeAndAfterTheController) {
    // With no controller the gate lets Debug through and holds Info back; once one exists, its
    // LogLevel field decides.
    EXPECT_TRUE(GameMgr::CheckLogLevel(GameLogLevel::Debug));
    EXPECT_FALSE(GameMgr::CheckLogLevel(GameLogLevel::Info));

    auto* go = host::SceneObject::Create("GameMgr");
    auto* mgr = go->AddComponent<GameMgr>();
    GameMgr::Instance = mgr;
    EXPECT_TRUE(GameMgr::CheckLogLevel(GameLogLevel::Info));
    mgr->LogLevel = GameLogLevel::Warning;
    EXPECT_TRUE(GameMgr::CheckLogLevel(GameLogLevel::Warning));
    EXPECT_FALSE(GameMgr::CheckLogLevel(GameLogLevel::Debug));

    // No frame is stepped after Destroy, so the gate has to return to its answer without a
    // controller at once.
    host::Object::Destroy(go);
    EXPECT_FALSE(GameMgr::CheckLogLevel(GameLogLevel::Info)) << "a destroyed controller no longer counts";
}

TEST_F(GameMgrTest, SdkTableKeepsInsertionOrderAndResetsToFourEmptyKinds) {
    auto kinds = [] {
        std::vector<GameSDKType> out;
        for (const auto& [kind, types] : GameMgr::SDKDic()) out.push_back(kind);
        return out;
    };
    using enum GameSDKType;
    EXPECT_EQ(kinds(), (std::vector{Ad, Login, Statistic, Payment}));
    // This kind is not among the four initial ones, so registering it appends a new entry at the
    // end, and the reset has to remove that entry, not just empty its list.
    GameMgr::Register(WhatTheFuck, "Helper");
    GameMgr::Register(Login, "LoginSDK_Guest");
    GameMgr::Register(Login, "LoginSDK_Guest");  // no duplicate check here
    EXPECT_EQ(kinds(), (std::vector{Ad, Login, Statistic, Payment, WhatTheFuck}));
    EXPECT_EQ(GameMgr::SDKDic()[1].second, (std::vector<std::string>{"LoginSDK_Guest", "LoginSDK_Guest"}));

    GameMgr::ResetSDKDic();
    EXPECT_EQ(kinds(), (std::vector{Ad, Login, Statistic, Payment}));
    for (const auto& [kind, types] : GameMgr::SDKDic()) EXPECT_TRUE(types.empty());
}

TEST_F(GameMgrTest, ApproximateEqualityScalesWithMagnitude) {
    EXPECT_TRUE(GameMgr::Approximately(0.5f, 0.5f));
    // The tolerance grows with the values: a gap of about 0.0005 passes at 1000, while 0.0001 is
    // too much at 0.5. Near zero a fixed floor takes over, and its limit is strict: seven times
    // the smallest denormal passes, eight times does not.
    EXPECT_TRUE(GameMgr::Approximately(1000.0f, 1000.0f + 0.0005f));
    EXPECT_FALSE(GameMgr::Approximately(0.5f, 0.5001f));
    EXPECT_FALSE(GameMgr::Approximately(0.0f, 1e-30f));
    float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE(GameMgr::Approximately(0.0f, 7 * tiny));
    EXPECT_FALSE(GameMgr::Approximately(0.0f, 8 * tiny));
}

// The start-up duration reported to analytics, in tenths of a second.
TEST_F(GameMgrTest, GameStarDurationRoundsToTenthsTiesToEven) {
    EXPECT_EQ(GameMgr::GameStarDuration(0.25f), 0.2) << "ties go to even";
    // The value has to be widened to double before it is scaled. In double, 0.35f times 10 stays
    // just below 3.5 and rounds to 3; in float the product would be exactly 3.5, and the tie would
    // go to 4, giving 0.4.
    EXPECT_EQ(GameMgr::GameStarDuration(0.35f), 0.3) << "0.35f is just below 0.35";
    EXPECT_EQ(GameMgr::GameStarDuration(12.36f), 12.4);
}

TEST_F(GameMgrTest, CatchProgressRelaysMovedProgressEachFrameAndEndsWithOne) {
    struct Frame {
        float progress;
        bool done;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;  // the operation's state before each frame
        std::vector<float> calls;
    };
    const Case cases[] = {
        {"already finished", {}, {0, 1}},
        {"unchanged and nearly unchanged progress is skipped",
         {{0, false}, {0.5f, false}, {0.5f + 1e-8f, false}, {0.8f, false}, {1, true}},
         {0, 0.5f, 0.8f, 1, 1}},
    };
    for (const auto& c : cases) {
        auto operation = std::make_shared<host::AsyncOperation>();
        if (c.frames.empty()) operation->Complete();
        std::vector<float> calls;
        auto task = GameMgr::CatchProgress(operation, [&calls](float p) { calls.push_back(p); });
        if (!c.frames.empty()) {
            EXPECT_EQ(calls, std::vector<float>{0}) << c.name << ": the first wait is a frame";
        }
        for (const auto& frame : c.frames) {
            // Progress and completion are both set before the frame runs, so the last frame relays
            // the operation's 1 and then the closing 1, and the task ends without a further Step.
            operation->SetProgress(frame.progress);
            if (frame.done) operation->Complete();
            Step();
        }
        EXPECT_TRUE(task.isCompleted()) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }

    std::vector<float> calls;
    // The typed empty pointer says which kind of operation is meant, since CatchProgress accepts
    // more than one.
    auto task =
        GameMgr::CatchProgress(std::shared_ptr<host::AsyncOperation>(), [&calls](float p) { calls.push_back(p); });
    EXPECT_EQ(calls, (std::vector<float>{0, 1})) << "a missing operation counts as done";
}

}  // namespace

}  // namespace resident

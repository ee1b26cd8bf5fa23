/*
 * Runs a TerminalView against the login flow with typed lines scripted in memory, and checks the
 * text it writes. Start hands the view a ScriptedInput and a callback that appends to `out`, then
 * sets the flow going. The tests step the engine, push lines through `typed` and search `out` for
 * what was printed. Lines can be pushed only after Start, which creates the input. The bar tests
 * at the end call static helpers and need no engine.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/GameStorage.h"
#include "host/localization/Localization.h"
#include "host/object/ObjectTemplate.h"
#include "host/object/TemplateInstantiator.h"
#include "host/scene/SceneManager.h"
#include "login/LoginFlowFixture.h"
#include "player/TerminalView.h"
#include "startup/GameMgr.h"

namespace resident::player {

namespace {

// Lines typed ahead of time; closed once they are used up when told to.
class ScriptedInput final : public LineInput {
public:
    // Tests push at the back and Poll takes from the front, so lines are read in the order they
    // were typed.
    std::deque<std::string> lines;
    bool closeWhenEmpty = false;
    // No value means nothing has been typed yet, while an empty string is a bare Enter. The two
    // must stay distinct, since Enter confirms a box.
    std::optional<std::string> Poll() override {
        if (lines.empty()) return std::nullopt;
        auto line = lines.front();
        lines.pop_front();
        return line;
    }
    // Lines still queued are handed out before the end is reported, even when closeWhenEmpty was
    // set first.
    bool closed() const override { return closeWhenEmpty && lines.empty(); }
};

class TerminalViewTest : public login_test::LoginFlowFixture {
protected:
    void Start(TerminalViewOptions options) {
        auto input = std::make_unique<ScriptedInput>();
        // The raw pointer is taken before the move, which empties `input`. The object itself stays
        // where it is.
        typed = input.get();
        terminal = std::make_unique<TerminalView>(
            engine(), options, [this](const std::string& s) { out += s; }, std::move(input));
        // The flow starts last, so the terminal is already there for the first stage's line.
        view->Initial();
    }
    bool RunUntilFinished() {
        return RunUntil([&] { return Finished(); }, 20);
    }

    // Text only accumulates within a run, so a find may match something printed many frames ago.
    std::string out;
    // Borrowed: ownership went to the TerminalView, so this must not be used once `terminal` is
    // reset.
    ScriptedInput* typed = nullptr;
    std::unique_ptr<TerminalView> terminal;
};

TEST_F(TerminalViewTest, OneLinePerStageAndTheQuestionAnsweredFromTheKeyboard) {
    Start({.yes = false, .prompts = true, .inPlace = false, .echoAnswers = true});
    ASSERT_TRUE(WaitForBox());
    // The box is up by now; one more frame lets the terminal print the question.
    Step();
    EXPECT_NE(out.find("== 下载更新 ==\n   检测到大小为"), std::string::npos) << out;
    EXPECT_NE(out.find("[Enter] 确定\n> "), std::string::npos) << out;
    Step(10);
    EXPECT_TRUE(BoxShown()) << "the box waits for an answer";

    // An answer it does not know is echoed, explained and asked again, and no button is pressed.
    typed->lines.push_back("maybe");
    Step();
    EXPECT_NE(out.find("> maybe\n  (Enter or y: confirm; n: cancel; q: stop the player)\n> "), std::string::npos)
        << out;
    EXPECT_TRUE(BoxShown());
    typed->lines.push_back("");
    ASSERT_TRUE(RunUntilFinished());
    // Without a line break after the accepted answer, the next bar would follow the prompt
    // directly as "> [".
    EXPECT_EQ(out.find("> ["), std::string::npos) << "a stage's line after an answer starts a line of its own";
    terminal->Finish();

    // Each stage's line names it with the bar, in the order the flow ran them.
    std::vector<std::size_t> at;
    for (auto key :
         {GameMgr::LoadNotify_Key_GetServerList, GameMgr::LoadNotify_Key_Initial, GameMgr::LoadNotify_Key_GetVersion,
          GameMgr::LoadNotify_Key_Download, GameMgr::LoadNotify_Key_InitialResMgr}) {
        // The first place each key appears is kept, so ascending positions mean the stages were
        // first printed in this order.
        at.push_back(out.find(std::string(key)));
        EXPECT_NE(at.back(), std::string::npos) << key << "\n" << out;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << out;
    EXPECT_NE(out.find("[#.......................]   5%  0.GetServerList 下载包体配置  正在查找游戏更新"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("100%  3.Download 下载更新  正在正在完成更新"), std::string::npos) << out;
}

TEST_F(TerminalViewTest, ALineTypedBeforeItsQuestionAnswersIt) {
    Start({.yes = false, .prompts = true, .inPlace = false});
    // Pushed before any frame has run, so the box it answers does not exist yet.
    typed->lines.push_back("y");
    ASSERT_TRUE(RunUntilFinished()) << out;
    EXPECT_NE(out.find("== 下载更新 =="), std::string::npos) << out;
    // Tells a confirmed box apart from a flow that ended because the player was stopped.
    EXPECT_FALSE(engine().quitRequested());
}

TEST_F(TerminalViewTest, QStopsThePlayerWhileNothingIsAsked) {
    Start({.yes = false, .prompts = true, .inPlace = false});
    // The spaces show that the line is trimmed before it is compared.
    typed->lines.push_back(" q ");
    Step();
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_NE(out.find("(q: stopping)\n"), std::string::npos) << out;
}

TEST_F(TerminalViewTest, QAtAQuestionStopsThePlayerAndClicksNothing) {
    Start({.yes = false, .prompts = true, .inPlace = false});
    ASSERT_TRUE(WaitForBox());
    Step();
    typed->lines.push_back("q");
    Step();
    EXPECT_TRUE(engine().quitRequested());
    // The box is still open, so neither of its buttons was pressed on the way out.
    EXPECT_TRUE(BoxShown());
}

TEST_F(TerminalViewTest, YesConfirmsEveryBox) {
    // One failed request brings up the network box ahead of the download box, so there are two
    // boxes of different kinds to confirm.
    server.SetFault(host::test::HttpFault::ServerError, 1);
    Start({.yes = true, .prompts = true, .inPlace = true});
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_NE(out.find("== 提示 ==\n   网络连接似乎出了点问题"), std::string::npos) << out;
    EXPECT_NE(out.find("== 下载更新 =="), std::string::npos);
    EXPECT_EQ(out.find("\n> "), std::string::npos) << "nothing is asked";
    EXPECT_NE(out.find("-> 确定 (--yes)"), std::string::npos);
    // In place: the stage's line is rewritten with a carriage return.
    EXPECT_NE(out.find("\r[#"), std::string::npos);
}

TEST_F(TerminalViewTest, NoAnswerAfterTheInputEndsLeavesTheBoxOpenAndSaysSo) {
    Start({.yes = false, .prompts = true, .inPlace = false});
    // The queue is empty, so the input counts as closed from here on, before the question is even
    // asked.
    typed->closeWhenEmpty = true;
    ASSERT_TRUE(WaitForBox());
    Step(3);
    EXPECT_TRUE(BoxShown());
    EXPECT_NE(out.find("--yes confirms every one"), std::string::npos);
}

TEST_F(TerminalViewTest, InAWindowTheBoxWaitsForAClick) {
    Start({.yes = false, .prompts = false, .inPlace = false});
    // With prompts on, this empty line would confirm the box. Finding it still queued later shows
    // that it was never polled.
    typed->lines.push_back("");
    ASSERT_TRUE(WaitForBox());
    Step(5);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(typed->lines.size(), 1u) << "the keyboard is not read";
    EXPECT_NE(out.find("== 下载更新 ==\n   检测到大小为"), std::string::npos) << out;
    EXPECT_NE(out.find("  (answer in the window: 确定)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[Enter]"), std::string::npos) << "Enter would not answer it";
    Confirm();
    EXPECT_TRUE(RunUntilFinished());
}

TEST_F(TerminalViewTest, WhatTheServerWroteCannotDriveTheTerminal) {
    ServeList("{\"PackageVersion\": \"9.9\\u001b]0;owned\\u0007\\u001b[2J\", \"NewPackageUrl\": \"\"}");
    Start({.yes = false, .prompts = true, .inPlace = false});
    ASSERT_TRUE(WaitForBox());
    Step();
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\a'), std::string::npos);
    EXPECT_NE(out.find("最新版本 9.9?]0;owned??[2J"), std::string::npos) << out;
}

TEST_F(TerminalViewTest, TheConsentScreenIsAQuestionToo) {
    auto& scenes = host::SceneManager::Current();
    scenes.RegisterBuiltIn("login", [](host::Scene&) {
        auto text = host::Application::ReadPackagedFile("Login/Consent.prefab");
        host::Instantiate(*host::ObjectTemplate::Parse(*text, "Consent"));
    });
    // An empty scene is enough, as the test only needs its name to see where agreeing leads.
    scenes.RegisterBuiltIn("login_game", [](host::Scene&) {});
    // Declining comes first because agreeing moves on to the next scene. The quit request from the
    // first round is still set when it is checked after the loop.
    for (const char* reply : {"n", ""}) {
        SCOPED_TRACE(reply);
        out.clear();
        // The old view goes before the new one is built, so two views never write to `out` or
        // answer the same question.
        terminal.reset();
        auto input = std::make_unique<ScriptedInput>();
        typed = input.get();
        terminal = std::make_unique<TerminalView>(
            engine(), TerminalViewOptions{.yes = false, .prompts = true, .inPlace = false},
            [this](const std::string& s) { out += s; }, std::move(input));
        scenes.LoadScene("login");
        Step(2);
        EXPECT_NE(out.find("== 用户协议与隐私政策 ==\n   欢迎来到游戏！"), std::string::npos) << out;
        EXPECT_NE(out.find("[Enter/y] 同意   [n] 不同意"), std::string::npos) << out;
        typed->lines.push_back(reply);
        Step(2);
    }
    EXPECT_TRUE(host::Application::quitRequested()) << "n declines";
    EXPECT_TRUE(GameStorage::HasKey("PermissionAgree")) << "Enter agrees";
    EXPECT_EQ(host::SceneManager::GetActiveScene().name(), "login_game");
}

TEST(TerminalBarTest, LinesFitTheTerminalCountingWideCharactersTwice) {
    struct Case {
        const char* text;
        int columns;
        const char* fitted;
    };
    // Zero columns means no limit, and text that fits is returned whole. Otherwise the dots take
    // their room first: "下载更新x" is 9 columns wide, so a limit of 8 leaves 5 for text. Two wide
    // characters use 4 and a third would need 6, giving "下载...". In 2 columns only two dots fit.
    for (const auto& c : {Case{"abcdef", 0, "abcdef"}, Case{"abcdef", 6, "abcdef"}, Case{"abcdefg", 6, "abc..."},
                          Case{"下载更新", 8, "下载更新"}, Case{"下载更新x", 8, "下载..."},
                          // A wide character that would straddle the cut goes whole.
                          Case{"ab下载更新", 7, "ab下..."}, Case{"下载", 2, ".."}}) {
        EXPECT_EQ(TerminalView::FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
    }
}

TEST_F(TerminalViewTest, TheLineRewrittenInPlaceNeverWrapsInANarrowTerminal) {
    host::Localization::SetCurrentLanguage("English");
    Start({.yes = true, .prompts = true, .inPlace = true, .columns = [] { return 40; }});
    ASSERT_TRUE(RunUntilFinished());
    // Every rewrite of a stage's line, from its carriage return to the erase.
    int rewrites = 0;
    // The increment steps past the carriage return just handled; without it the same one would be
    // found forever.
    for (std::size_t at = 0; (at = out.find('\r', at)) != std::string::npos; ++at) {
        const std::size_t end = out.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(at + 1, end - at - 1);
        // FitToColumns leaves a line alone only if it fits, so equality proves the width. The
        // limit is 39 of the 40 columns, which keeps the last one free.
        EXPECT_EQ(line, TerminalView::FitToColumns(line, 39)) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        ++rewrites;
    }
    // Keeps the loop from passing because it found nothing to check.
    EXPECT_GT(rewrites, 5);
    EXPECT_NE(out.find("...\x1b[K"), std::string::npos) << "the long lines were cut";
}

TEST(TerminalBarTest, FillsToThePosition) {
    EXPECT_EQ(TerminalView::Bar(0, 4), "[....]   0%");
    EXPECT_EQ(TerminalView::Bar(0.5f, 4), "[##..]  50%");
    // Positions above 1 count as 1, so the bar neither overflows its width nor shows 170%.
    EXPECT_EQ(TerminalView::Bar(1.7f, 4), "[####] 100%");
}

}  // namespace

}  // namespace resident::player

// The player started as a person would start it, with nothing but the
// defaults: the consent screen, the login screen's update against the demo's
// content on the embedded server, and the hand-over to the main logic, all in
// a plain terminal.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/graphics/Image.h"
#include "support/EngineFixture.h"

namespace resident::player {

namespace {

namespace fs = std::filesystem;

struct PlayerRun {
    int exitCode;
    std::string output;
};

// Uncapped frames come as fast as the machine draws them; paced ones at the
// frame rate, so a count of them is also a least time for the network to answer.
PlayerRun Play(const fs::path& scratch, const std::string& args, const std::string& typed, bool uncapped = true) {
    const fs::path in = scratch / "typed.txt";
    const fs::path out = scratch / "output.txt";
    std::ofstream(in) << typed;
    const std::string command = std::string("env -u RESIDENT_LOG_QUIET -u DISPLAY -u WAYLAND_DISPLAY '") +
                                RESIDENT_PLAYER_EXE + "' " + (uncapped ? "--uncapped " : "") + "--data-dir '" +
                                (scratch / "data").string() + "' " + args + " <'" + in.string() + "' >'" +
                                out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream read(out, std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            {std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()}};
}

bool Has(const PlayerRun& run, std::string_view text) {
    return run.output.find(text) != std::string::npos;
}

TEST(PlayerLoginTest, YesAgreesUpdatesAndHandsOverToTheMainLogic) {
    host::test::TempDir scratch;
    const auto shots = scratch.path() / "shots";
    const PlayerRun run =
        Play(scratch.path(), "--yes --frames 1500 --screenshot-every 500 '" + shots.string() + "'", "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "== 用户协议与隐私政策 ==")) << run.output;
    EXPECT_TRUE(Has(run, "  -> 同意 (--yes)"));
    for (const char* stage : {"0.GetServerList 下载包体配置  正在查找游戏更新", "1.Initial 初始化Crates  检测更新",
                              "2.GetVersion 获得网络版本  检测更新", "== 下载更新 ==\n   检测到大小为",
                              "100%  3.Download 下载更新  正在正在完成更新", "15%  5.InitialResMgr", "4.LoadHotfix"})
        EXPECT_TRUE(Has(run, stage)) << stage << "\n" << run.output;
    EXPECT_TRUE(Has(run, "[Demo] main logic started")) << run.output;
    for (const char* frame : {"frame-000500.png", "frame-001000.png", "frame-001500.png"})
        EXPECT_TRUE(fs::exists(shots / frame)) << frame;
}

TEST(PlayerLoginTest, DecliningTheConsentQuitsBeforeAnyUpdate) {
    host::test::TempDir scratch;
    const PlayerRun run = Play(scratch.path(), "--frames 600", "n\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "[Enter/y] 同意   [n] 不同意\n> ")) << run.output;
    EXPECT_FALSE(Has(run, "0.GetServerList")) << run.output;
    const auto closing = run.output.find("resident-player: stopped after ");
    ASSERT_NE(closing, std::string::npos) << run.output;
    EXPECT_LT(std::stoi(run.output.substr(closing + 31)), 600) << "the player ended on its own";
}

// What a person checking the English texts on an upright phone would run.
TEST(PlayerLoginTest, LanguageAndSizeOptionsStayTheChoiceOfLaterRuns) {
    host::test::TempDir scratch;
    const auto shots = scratch.path() / "shots";
    const PlayerRun english =
        Play(scratch.path(),
             "--language English --size 540x1200 --frames 480 --screenshot-every 480 '" + shots.string() + "'", "y\n",
             false);
    EXPECT_EQ(english.exitCode, 0) << english.output;
    for (const char* text :
         {"== User Agreement and Privacy Policy ==", "[Enter/y] Agree   [n] Decline\n> y\n",
          "0.GetServerList 下载包体配置  Looking for game updates", "== Download update ==", "  [Enter] OK\n"})
        EXPECT_TRUE(Has(english, text)) << text << "\n" << english.output;
    const auto frame = host::Image::ReadPng(shots / "frame-000480.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 540);
    EXPECT_EQ(frame->height, 1200);

    // The next start, without the option, speaks the language chosen before.
    const PlayerRun again = Play(scratch.path(), "--frames 480", "", false);
    EXPECT_TRUE(Has(again, "== Download update ==")) << again.output;

    const PlayerRun unknown = Play(scratch.path(), "--language Klingon --frames 10", "");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Has(unknown, "no term table Localization/Klingon.json")) << unknown.output;
}

}  // namespace

}  // namespace resident::player

// The resident-player command line as a person meets it: help, usage errors,
// a missing input, a folder it cannot create, an unknown scene, a run that
// ends on its own and one ended by SIGTERM, each with its closing line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "host/app/RuntimePlatform.h"
#include "support/EngineFixture.h"
#include "support/ProgramRun.h"

namespace resident::player {

namespace {

namespace fs = std::filesystem;
using host::test::ProgramRun;
using host::test::Quoted;

// The display variables are removed so that a run is the same on a desktop and on a machine
// without one. Paths inside args must already be quoted. The default --data-dir stands before
// args, and a case below gives the option a second time and expects the later folder to be the one
// used.
ProgramRun Player(const host::test::TempDir& scratch, const std::string& args) {
    return host::test::RunProgram("env",
                                  "-u DISPLAY -u WAYLAND_DISPLAY " + Quoted(RESIDENT_PLAYER_EXE) +
                                      " --headless --data-dir " + Quoted(scratch.path() / "data") + " " + args,
                                  scratch.path());
}

TEST(PlayerCommandLineTest, HelpNamesEveryPlatformTheParserTakes) {
    host::test::TempDir scratch;
    const ProgramRun help = Player(scratch, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: resident-player"), std::string::npos);
    // Walks the enumerators from 0 to LinuxEditor, so it relies on them being contiguous and on
    // LinuxEditor being the last; a platform added after it would not be checked.
    for (int i = 0; i <= static_cast<int>(host::RuntimePlatform::LinuxEditor); ++i) {
        const auto name = host::CommandLineName(static_cast<host::RuntimePlatform>(i));
        EXPECT_NE(help.out.find(std::string(name)), std::string::npos) << name;
        std::string error;
        EXPECT_TRUE(host::ParseRuntimePlatform(name, error)) << error;
    }
}

TEST(PlayerCommandLineTest, RefusesWhatItCannotRunWithAReason) {
    host::test::TempDir scratch;
    // A plain file where a folder is needed: creating anything below it fails with "Not a
    // directory", whatever rights the user running the tests has.
    std::ofstream(scratch.path() / "occupied") << "a file";
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands here for arguments that are wrong or name something that does not exist,
    // and 1 for a folder that could not be created. A message may stop early, since it is only
    // searched for: the platform case ends at the first name of the list, and the scene case after
    // index 0.
    const Case cases[] = {
        {"--bogus", 2, "unknown option '--bogus' (see --help)"},
        {"--frames", 2, "--frames needs N"},
        {"--platform amiga", 2, "unknown platform \"amiga\"; choose one of: android"},
        {"--app " + Quoted(scratch.path() / "no-app"), 2, "the application folder "},
        {"--scene main --cdn-dir " + Quoted(scratch.path() / "no-cdn") + " --frames 1", 2,
         "the CDN folder " + (scratch.path() / "no-cdn").string() + " does not exist"},
        {"--data-dir " + Quoted(scratch.path() / "occupied/data") + " --frames 1", 1,
         "cannot create the data folder " + (scratch.path() / "occupied/data").string() + ": Not a directory"},
        {"--scene nowhere --frames 1", 2, "no built-in scene 'nowhere'; the player has: 0 "},
        {"--render-floating-text " + Quoted(scratch.path() / "occupied/burst.png"), 1,
         "cannot render floating text: cannot create the folder " + (scratch.path() / "occupied").string() +
             ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun run = Player(scratch, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find("resident-player: " + c.message), std::string::npos) << run.err;
    }
    const ProgramRun scenes = Player(scratch, "--scene nowhere --frames 1");
    EXPECT_NE(scenes.err.find(" main"), std::string::npos) << "scenes are listed by name too: " << scenes.err;
}

// Two seconds at the player's own pace: the boot's downloads are over by then.
TEST(PlayerCommandLineTest, ARunThatEndsOnItsOwnSaysSoInOneLine) {
    host::test::TempDir scratch;
    const ProgramRun run = Player(scratch, "--scene main --frames 120");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The text breaks off before the elapsed time, which differs from run to run.
    EXPECT_NE(run.out.find("resident-player: stopped after 120 frames in "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; the log is in standard error\n"), std::string::npos) << run.out;
}

// Started in the background as a shell would, then asked to stop.
TEST(PlayerCommandLineTest, SigtermEndsARunningPlayerWithItsClosingLineAndExitZero) {
    host::test::TempDir scratch;
    const fs::path out = scratch.path() / "out.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // One open file serves both outputs, so they share a write position and append to each
        // other; two separate opens would overwrite one another.
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        const std::string data = (scratch.path() / "data").string();
        unsetenv("RESIDENT_LOG_QUIET");  // the log says when the main logic runs
        // The program's path is given twice because the second one becomes argv[0]. The list of
        // arguments is variadic, so its end needs a null of pointer type.
        execl(RESIDENT_PLAYER_EXE, RESIDENT_PLAYER_EXE, "--headless", "--scene", "main", "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test program, and 127 is what a shell reports for a command
        // it could not start.
        _exit(127);
    }
    // Reads the whole file afresh on each call, since the child is still adding to it. Before the
    // child has created it the result is empty, which only means another round of waiting.
    const auto readOut = [&] {
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Running once the main logic has started; no player gets there in under a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Signalling sooner could reach the child before the player handles SIGTERM, and the default
    // action would then end it. After 60 seconds the loop gives up and leaves the verdict to the
    // checks below.
    while (readOut().find("[Demo] main logic started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This succeeds even if the child has already ended, because it keeps its process id until
    // waitpid collects it; an early end shows in the checks that follow.
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    // Blocks until the child is gone, so the output read afterwards is complete.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the player: " << readOut();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = readOut();
    EXPECT_NE(text.find("resident-player: stopped (SIGTERM) after "), std::string::npos) << text;
}

}  // namespace

}  // namespace resident::player

/*
 * Checks that a download cut off by SIGKILL continues from its partial file. The test process runs
 * the HTTP server and starts its own binary again as a child, which gets the URL, target and
 * digest through environment variables. The server stalls the response at a fixed byte, the child
 * is killed and reaped, and a second download in the test process must then ask just for the
 * missing bytes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "DownloadFiles.h"
#include "downloads/ResumableDownload.h"
#include "host/log/Log.h"
#include "host/net/HttpClient.h"
#include "host/scene/Engine.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

extern char** environ;

namespace resident {

namespace Game::Downloads {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr std::int64_t kChunk = ResumableDownload::ChunkBytes;
constexpr std::size_t kFileSize = 8 * kChunk + 12345;
// Where the server holds the first run: three whole ranges and half a fourth.
constexpr std::uint64_t kHeldAt = 3 * kChunk + kChunk / 2;

// Turns an unset variable into an empty string, so callers can read the first character or build a
// std::string without a null check.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first run, started as a separate process by the test below and killed
// there mid-transfer. Disabled so that it only runs when asked for by name.
TEST(KillResumeChild, DISABLED_Download) {
    if (!*Env("RESIDENT_KILL_URL")) GTEST_SKIP();
    host::Log::SetConsoleEnabled(false);
    host::Engine engine(std::make_unique<host::ManualClock>());
    DownloadObject object(Env("RESIDENT_KILL_TARGET"), static_cast<std::int64_t>(kFileSize), Env("RESIDENT_KILL_MD5"),
                          false, false);
    auto task = ResumableDownload::GetAsync(Env("RESIDENT_KILL_URL"), object, {}, nullptr, 3, false);
    auto& clock = static_cast<host::ManualClock&>(engine.clock());
    // Real time bounds the loop, so a child that is never killed still ends by itself after about
    // 20 seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.isCompleted() && std::chrono::steady_clock::now() < until) {
        clock.Advance(1.0 / 60);
        engine.RunFrame();
        host::net::HttpClient::Current().Wait(5);
    }
}

class KillResumeTest : public host::test::EngineFixture {
protected:
    void TearDown() override { ShutDown(); }

    pid_t SpawnChild(const std::string& md5) {
        std::vector<std::string> env = {"RESIDENT_KILL_URL=" + server.url("/big.bin"),
                                        "RESIDENT_KILL_TARGET=" + target.string(), "RESIDENT_KILL_MD5=" + md5};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        // The pointers are taken after the last insertion, because growing the vector moves the
        // strings and would leave earlier pointers dangling.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=KillResumeChild.DISABLED_Download";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    host::test::TestHttpServer server;
    host::test::TempDir dir;
    fs::path target = dir.path() / "big.bin";
};

TEST_F(KillResumeTest, AKilledDownloadResumesFromItsPartialFile) {
    const std::string content = Content(kFileSize, 7);
    server.AddFile("/big.bin", content);
    DownloadObject object = ObjectFor(target, content);
    server.PauseAfterBytes(kHeldAt);

    pid_t child = SpawnChild(object.Digest);
    // Stops before the kill below: a pid of -1 there would signal every process this user may
    // signal.
    ASSERT_GT(child, 0);
    // The result is asserted after the child is reaped and the server resumed, so a failed wait
    // leaves neither a running child nor a stalled server behind.
    bool held = server.WaitUntilPaused(15);
    // Give the child a moment to write what already reached it, as a real
    // process would between the last piece and the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    server.Resume();
    ASSERT_TRUE(held) << "the first run never got far enough";
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(fs::exists(target));

    const auto partial = static_cast<std::int64_t>(fs::file_size(object.PartPath));
    EXPECT_GE(partial, 3 * kChunk) << "a finished range was lost";
    EXPECT_LE(partial, static_cast<std::int64_t>(kHeldAt));

    server.ResetCounters();
    auto task = ResumableDownload::GetAsync(server.url("/big.bin"), object, {}, nullptr, 3, false);
    ASSERT_TRUE(host::test::RunFramesUntil([this] { Step(); }, [&] { return task.isCompleted(); }, 15));
    EXPECT_EQ(task.result(), object.Path);
    EXPECT_TRUE(object.Verify(object.Path));
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The range starts at the partial length, not on a chunk boundary: with 3.25 chunks on disk it
    // covers 3.25 to 4.25 chunks, less one byte because the end is inclusive. The start is at most
    // 3.5 chunks in, so the end of the file does not shorten it.
    EXPECT_EQ(requests[0].range, "bytes=" + std::to_string(partial) + "-" + std::to_string(partial + kChunk - 1));
    // Only what the first run had not yet written is fetched again.
    EXPECT_EQ(server.bytesSent(), kFileSize - static_cast<std::uint64_t>(partial));
}

}  // namespace
}  // namespace Game::Downloads

}  // namespace resident

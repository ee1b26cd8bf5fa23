// The player as a developer runs it: the demo booted against the embedded
// content server, another server named with --cdn, and the editor's local build.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player/ContentServer.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::player {

namespace {

namespace fs = std::filesystem;

struct PlayerRun {
    int exitCode;
    std::string output;
};

// A file that cannot be opened reads as an empty string, so a run that left no output fails at the
// text checks.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two seconds of frames at the player's own pace, with the log on.
PlayerRun Play(const host::test::TempDir& scratch, const std::string& args) {
    const fs::path out = scratch.path() / "output.txt";
    // The paths are in single quotes so that spaces survive the shell, while args goes in bare to
    // be split into words; a caller quotes any path inside it. The log is switched back on because
    // the tests judge a run by its text. 2>&1 has to follow the redirection to the file, or
    // standard error would miss it.
    const std::string command = std::string("env -u RESIDENT_LOG_QUIET '") + RESIDENT_PLAYER_EXE +
                                "' --frames 120 --data-dir '" + (scratch.path() / "data").string() + "' " + args +
                                " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // A player killed by a signal has no exit code and is given -1, which no check for 0 can
    // mistake for success.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
}

bool Has(const PlayerRun& run, std::string_view text) {
    return run.output.find(text) != std::string::npos;
}

TEST(PlayerBootTest, MainSceneBootsAgainstTheEmbeddedServerAndReachesTheEntryObject) {
    host::test::TempDir scratch;
    const PlayerRun run = Play(scratch, "--scene main");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The text stops at the colon because the test does not know the port in advance.
    EXPECT_TRUE(Has(run, "[Player] content from http://127.0.0.1:")) << run.output;
    EXPECT_TRUE(Has(run, "main logic image (")) << "loaded from the signed parts";
    EXPECT_TRUE(Has(run, "[Demo] main logic started")) << run.output;
    EXPECT_TRUE(Has(run, "[Demo] GameMgr::NC reached, GameMgr::ResMgr reached"));
}

TEST(PlayerBootTest, CdnOptionUsesAnotherServer) {
    host::test::TempDir scratch;
    host::test::TestHttpServer server;
    const fs::path cdn = fs::path(RESIDENT_DEMO_DIR) / "cdn";
    // Each file is served under its path below the folder, so cdn/main/file.bin would answer to
    // /main/file.bin.
    for (const auto& entry : fs::recursive_directory_iterator(cdn))
        if (entry.is_regular_file())
            server.AddFile("/" + fs::relative(entry.path(), cdn).generic_string(), ReadFile(entry.path()));
    const PlayerRun run = Play(scratch, "--scene main --cdn " + server.url("/"));
    EXPECT_TRUE(Has(run, "[Player] content from " + server.url("/"))) << run.output;
    EXPECT_TRUE(Has(run, "[Demo] main logic started")) << run.output;
    EXPECT_GE(server.requestCount(), 3) << "version file, manifest, bundles";
}

TEST(PlayerBootTest, EditorMainLogicLoadsTheLocalBuildUnsigned) {
    host::test::TempDir scratch;
    const PlayerRun run = Play(scratch, "--scene main --editor-main-logic '" + std::string(RESIDENT_DEMO_DIR) + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "loading the local build")) << run.output;
    EXPECT_TRUE(Has(run, "[Demo] main logic started")) << run.output;
    EXPECT_FALSE(Has(run, "GameMgr Load Program Start")) << "the editor loads no parts";

    // This run fails before the entry object, so it is judged by a non-zero exit code and the
    // reason given, not by a particular code.
    const PlayerRun missing = Play(scratch, "--scene main --editor-main-logic /nonexistent/libgamemain.so");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(Has(missing, "cannot load the local main logic")) << missing.output;
}

// A preference file holding a number past a double used to abort every start.
TEST(PlayerBootTest, ABadPreferenceFileIsMovedAsideAndThePlayerStartsWithDefaults) {
    host::test::TempDir scratch;
    // This has to be the folder that Play passes as --data-dir, and the file must be there before
    // the player starts.
    const fs::path data = scratch.path() / "data";
    fs::create_directories(data);
    // A double ends near 1.8e308, so 8e647 is well-formed JSON that still cannot be held. The
    // stream is a temporary, closed and flushed at the end of this statement, before the player
    // reads the file.
    std::ofstream(data / "prefs.json") << R"({"version": 1, "entries": {"volume": {"t": "f", "v": 8e647}}})";
    const PlayerRun run = Play(scratch, "--scene main");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "The preferences file " + (data / "prefs.json").string() + " is corrupt")) << run.output;
    EXPECT_TRUE(Has(run, "[Demo] main logic started")) << run.output;
    int aside = 0;
    // Each matching name adds true as 1, so the sum also catches a file set aside twice.
    for (const auto& entry : fs::directory_iterator(data))
        aside += entry.path().filename().string().starts_with("prefs.json.corrupt-");
    EXPECT_EQ(aside, 1);
}

TEST(ContentServerTest, ServesTheFolderWithRangesAndNothingOutsideIt) {
    host::test::TempDir scratch;
    fs::create_directories(scratch.path() / "cdn/main");
    std::ofstream(scratch.path() / "cdn/main/file.bin", std::ios::binary) << "0123456789abcdef";
    // Lies beside the served folder, one level above its root, where only a path with .. can lead.
    std::ofstream(scratch.path() / "secret.txt") << "outside";
    ContentServer server(scratch.path() / "cdn");
    EXPECT_EQ(server.url(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    httplib::Client client("127.0.0.1", server.port());
    auto whole = client.Get("/main/file.bin");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789abcdef");
    // Both ends of a byte range count, so 4-9 is six bytes, 456789, and Content-Range gives the
    // full size of 16 after the slash.
    auto range = client.Get("/main/file.bin", {{"Range", "bytes=4-9"}});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, "456789");
    EXPECT_EQ(range->get_header_value("Content-Range"), "bytes 4-9/16");
    // Which refusal comes back is left open: any status but 200 passes, as long as the server
    // answers at all.
    auto outside = client.Get("/../secret.txt");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->status, 200);
    EXPECT_THROW(ContentServer(scratch.path() / "missing"), std::runtime_error);
}

}  // namespace

}  // namespace resident::player

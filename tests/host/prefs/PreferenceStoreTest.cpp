/*
 * Tests that saved preferences survive damage and interruption: a file that doesn't load is moved
 * aside and reported, and a save cut short leaves either the old content or the new, never a
 * mixture. Opening a store does the recovery work, so the tests prepare the data folder, construct
 * a store on it and look at its entries, the log and the files left behind. Interrupted saves run
 * in forked children, which stop at a chosen stage or are killed at a random moment, and the
 * parent then reopens the same folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/prefs/PreferenceStore.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as an empty
// string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at the folder's direct entries only, and their order is unspecified, so callers can't
// assume which match comes first.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}

class PreferenceStoreTest : public test::EngineFixture {
protected:
    fs::path file() const { return dataDir() / PreferenceStore::kFileName; }

    // Every entry carries the generation that wrote it, so a mix of two saves shows.
    static void FillGeneration(PreferenceStore& store, int generation, int count) {
        // Stores count + 1 entries. The 1000 padding characters per entry make 64 entries about 64
        // KB, so a save takes long enough to be caught partway.
        store.Set("generation", generation);
        for (int i = 0; i < count; ++i)
            store.Set("entry-" + std::to_string(i), "生成 " + std::to_string(generation) + " / " + std::to_string(i) +
                                                        std::string(1000, static_cast<char>('a' + i % 26)));
    }
    // The stored generation number fixes the prefix expected of all entries, so one left over from
    // another save stands out. A failed ASSERT returns from this helper alone, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    static void ExpectWholeGeneration(const PreferenceStore& store, int count) {
        auto* generation = store.Find("generation");
        ASSERT_NE(generation, nullptr) << "the store lost its content";
        int g = std::get<std::int32_t>(*generation);
        ASSERT_EQ(store.size(), static_cast<std::size_t>(count) + 1);
        for (int i = 0; i < count; ++i) {
            auto* v = store.Find("entry-" + std::to_string(i));
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(std::get<std::string>(*v).starts_with("生成 " + std::to_string(g) + " / ")) << "mixed saves";
        }
    }

    // Runs `child` in a forked process, which ends it with _exit; returns the wait status.
    template <class Body>
    static int RunInChild(Body child) {
        pid_t pid = fork();
        if (pid == 0) {
            child();
            // _exit skips destructors and exit handlers, so the child doesn't tear down its copy
            // of the fixture or go on running the parent's tests.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

struct CorruptCase {
    const char* name;
    const char* text;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the file text in failures
// instead of the struct's raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.text;
}

class CorruptFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, StartsEmptyLogsAndKeepsTheFileAside) {
    const std::string bad = GetParam().text;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens it.
    std::ofstream(file(), std::ios::binary) << bad;

    PreferenceStore store(dataDir());

    EXPECT_EQ(store.size(), 0u);
    auto errors = log().lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[Preferences]")) << errors[0];
    EXPECT_NE(errors[0].find(file().string()), std::string::npos) << errors[0];
    auto aside = FilesStartingWith(dataDir(), "prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << "the line says where the file went";
    EXPECT_EQ(ReadFile(aside[0]), bad);
    // The bad file is moved, not copied, which leaves the normal name free for the next save.
    EXPECT_FALSE(fs::exists(file()));

    store.Set("fresh", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(aside[0]), bad) << "a later save must not touch the kept file";
}

// The shapes run from text that isn't JSON to well-formed files with one wrong value: 4294967296
// is 2^32 and doesn't fit an int, and 1e300 is far above the largest float, about 3.4e38. The case
// name becomes the test's suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CorruptFileTest,
    ::testing::Values(CorruptCase{"NotJson", "{\"version\":1,\"entries\":{"}, CorruptCase{"Empty", ""},
                      CorruptCase{"Array", "[1,2]"}, CorruptCase{"NoEntries", R"({"version":1})"},
                      CorruptCase{"EntriesNotObject", R"({"version":1,"entries":[]})"},
                      CorruptCase{"NoVersion", R"({"entries":{}})"},
                      CorruptCase{"NewerVersion", R"({"version":2,"entries":{}})"},
                      CorruptCase{"IntAsText", R"({"version":1,"entries":{"a":{"t":"int","v":"3"}}})"},
                      CorruptCase{"IntTooWide", R"({"version":1,"entries":{"a":{"t":"int","v":4294967296}}})"},
                      CorruptCase{"FloatOutOfRange", R"({"version":1,"entries":{"a":{"t":"float","v":1e300}}})"},
                      CorruptCase{"UnknownType", R"({"version":1,"entries":{"a":{"t":"bool","v":true}}})"},
                      CorruptCase{"BadHex", R"({"version":1,"entries":{"a":{"t":"string","hex":"zz"}}})"},
                      CorruptCase{"RawEntryNoKey", R"({"version":1,"entries":{},"rawEntries":[{"t":"int","v":1}]})"}),
    [](const ::testing::TestParamInfo<CorruptCase>& c) { return std::string(c.param.name); });

TEST_F(PreferenceStoreTest, RepeatedCorruptionKeepsEveryBadFile) {
    // The two opens follow each other closely, so the names given to the kept files must differ
    // even then, or the second would replace the first.
    for (const char* bad : {"first", "second"}) {
        std::ofstream(file(), std::ios::binary) << bad;
        PreferenceStore store(dataDir());
    }
    auto aside = FilesStartingWith(dataDir(), "prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    // Directory order is unspecified, so the two contents are compared with each other and not
    // with "first" and "second".
    EXPECT_NE(ReadFile(aside[0]), ReadFile(aside[1]));
}

TEST_F(PreferenceStoreTest, StaleTempFilesAreIgnoredAndRemovedAtOpen) {
    {
        PreferenceStore store(dataDir());
        store.Set("k", 1);
        ASSERT_TRUE(store.Save());
    }
    // This leftover is complete and valid and holds a different value, so the test shows that even
    // a readable temp file is not picked up; the next one is cut off midway.
    std::ofstream(dataDir() / "prefs.json.tmp-abc123") << R"({"version":1,"entries":{"k":{"t":"int","v":2}}})";
    std::ofstream(dataDir() / "prefs.json.tmp-zzzzzz") << "{half a fi";

    PreferenceStore store(dataDir());
    EXPECT_EQ(std::get<std::int32_t>(*store.Find("k")), 1);
    EXPECT_TRUE(FilesStartingWith(dataDir(), "prefs.json.tmp-").empty());
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

struct InterruptCase {
    const char* name;
    AtomicFile::Stage stage;
    int expectedGeneration;
};
void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedSaveTest : public PreferenceStoreTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedSaveTest, AProcessEndingMidSaveLeavesOneWholeState) {
    constexpr int kEntries = 64;
    // Differs from the 0 that RunInChild exits with when its body returns, so a save that never
    // fires the hook at this stage can't pass for an interrupted one.
    constexpr int kStoppedAtHook = 42;
    {
        PreferenceStore store(dataDir());
        FillGeneration(store, 1, kEntries);
        ASSERT_TRUE(store.Save());
    }
    const auto stage = GetParam().stage;
    int status = RunInChild([&] {
        PreferenceStore store(dataDir());
        FillGeneration(store, 2, kEntries);
        // Exiting from inside the hook ends the process in the middle of Save, with none of its
        // later steps or cleanup run.
        store.saveHook = [stage](AtomicFile::Stage reached) {
            if (reached == stage) _exit(kStoppedAtHook);
        };
        store.Save();
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kStoppedAtHook) << "the save never reached the stage";

    // Opening in the parent both loads the surviving file and clears any temp file the child left.
    PreferenceStore reread(dataDir());
    ASSERT_NO_FATAL_FAILURE(ExpectWholeGeneration(reread, kEntries));
    EXPECT_EQ(std::get<std::int32_t>(*reread.Find("generation")), GetParam().expectedGeneration);
    EXPECT_TRUE(FilesStartingWith(dataDir(), "prefs.json.tmp-").empty());
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

// The rename decides the outcome: stopping once the temp file is written still gives generation 1,
// stopping after the replacement gives generation 2.
INSTANTIATE_TEST_SUITE_P(Stages, InterruptedSaveTest,
                         ::testing::Values(InterruptCase{"BeforeRename", AtomicFile::Stage::TempWritten, 1},
                                           InterruptCase{"AfterRename", AtomicFile::Stage::Replaced, 2}),
                         [](const ::testing::TestParamInfo<InterruptCase>& c) { return std::string(c.param.name); });

// The same property under real kills at moments nobody chose: a child saves
// new generations in a loop and is killed after a random delay of up to a few
// saves, so kills land in every phase of a save.
TEST_F(PreferenceStoreTest, KillingASavingProcessNeverCorruptsTheFile) {
    constexpr int kEntries = 64;
    constexpr int kKills = 40;
    // Timing one real save scales the kill delay to the machine: if it takes 2 ms, delays fall
    // between 0 and 6 ms.
    std::chrono::microseconds saveTime{};
    {
        PreferenceStore store(dataDir());
        FillGeneration(store, 0, kEntries);
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(store.Save());
        saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delayMicros(0, 3 * saveTime.count());
    for (int kill = 0; kill < kKills; ++kill) {
        // The pipe lets the parent wait until the child has opened its store, so the delay isn't
        // spent on the fork and the load.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            PreferenceStore store(dataDir());
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // The loop has no exit, so the child never reaches the parent's code below and ends
            // only by the signal.
            for (int g = 1;; ++g) {
                // Gives rounds separate number ranges, for example 3002 for the second save of
                // kill 3, as long as a child makes fewer than 1000 saves.
                FillGeneration(store, kill * 1000 + g, kEntries);
                store.Save();
            }
        }
        // The parent must drop its own write end; otherwise the read below would block forever if
        // the child died before sending its byte.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the folder is reopened, so no save can still
        // be running beside the check.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own";

        // Each round checks the file the kill left behind, and the next child starts from that
        // same file, so the rounds build on one another.
        PreferenceStore reread(dataDir());
        ASSERT_NO_FATAL_FAILURE(ExpectWholeGeneration(reread, kEntries));
        ASSERT_EQ(log().Count(LogLevel::Error), 0) << "kill " << kill << " left a file that does not load";
    }
}

}  // namespace
}  // namespace resident::host

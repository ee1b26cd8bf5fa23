// The resident-pack command line as a content author meets it: help, usage
// errors, inputs that cannot be packed (each named with its reason, nothing
// written), write failures with the system's reason, and a quiet, repeatable
// successful run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/graphics/Image.h"
#include "support/EngineFixture.h"
#include "support/ProgramRun.h"

namespace resident {

namespace {

namespace fs = std::filesystem;
using host::test::ProgramRun;
using host::test::Quoted;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a fresh small tree that packs without error: a text file, a JSON file, a
// template and an image. Tests spoil or extend it from there.
class ResidentPackCli : public ::testing::Test {
protected:
    ResidentPackCli() {
        Write(source_ / "Assets/zPak/Main/Config.txt", "config");
        Write(source_ / "Assets/zPak/Main/Settings.json", R"({"volume": 3})");
        Write(source_ / "Assets/zPak/UI/Views/MainView.prefab", R"({"name": "MainView"})");
        // EXPECT rather than ASSERT, because ASSERT returns from the function with a value-less
        // return that a constructor does not allow.
        EXPECT_TRUE(host::Image(8, 8, 4).WritePng(source_ / "Assets/zPak/UI/Icon.png"));
    }

    ProgramRun Pack(const std::string& args) { return host::test::RunProgram(RESIDENT_PACK_EXE, args, dir_.path()); }
    std::string Folders(const fs::path& cdn) const {
        return "--source " + Quoted(source_) + " --cdn " + Quoted(cdn) + " --app " + Quoted(dir_.path() / "app");
    }

    // Declared first: members are initialised in order of declaration, and source_ and cdn_ are
    // built from its path.
    host::test::TempDir dir_;
    const fs::path source_ = dir_.path() / "source";
    const fs::path cdn_ = dir_.path() / "cdn";
};

// Exit code 2 is for a faulty command line; 1 is for correct options with a source tree that
// cannot be used.
TEST_F(ResidentPackCli, HelpAndUsageErrors) {
    const ProgramRun help = Pack("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: resident-pack"), std::string::npos);
    EXPECT_NE(help.out.find("--keep-going"), std::string::npos);

    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, "resident-pack: --source is required"},
        {"--frobnicate", 2, "resident-pack: unknown option --frobnicate"},
        {"--source", 2, "resident-pack: --source needs a value"},
        {"--parts two", 2, "resident-pack: --parts needs a number"},
        {"--source " + Quoted(dir_.path() / "missing") + " --cdn " + Quoted(cdn_) + " --app " +
             Quoted(dir_.path() / "app"),
         1, "the source tree has no Assets folder: " + (dir_.path() / "missing").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun run = Pack(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Packs one source into two folders under the same fixed version and compares what was written,
// names as well as bytes.
TEST_F(ResidentPackCli, PacksQuietlyAndTheSameWayTwice) {
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path cdn = dir_.path() / ("cdn" + std::to_string(i));
        const ProgramRun run = Pack(Folders(cdn) + " --version 7");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "") << "no terminal, nothing to say";
        for (const auto& entry : fs::recursive_directory_iterator(cdn)) {
            if (!entry.is_regular_file()) continue;
            // The path is taken relative to its own folder, since cdn0 and cdn1 would otherwise
            // make the strings differ. A file that is absent, renamed or changed in one run breaks
            // the equality.
            outputs[i] += fs::relative(entry.path(), cdn).string() + "\n" + ReadFile(entry.path());
        }
        // Keeps two empty outputs from passing as equal.
        EXPECT_NE(outputs[i].find("versions.json"), std::string::npos);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(ResidentPackCli, NamesEachInputItCannotPackAndWritesNothing) {
    struct Case {
        const char* name;
        std::string file;  // under the source tree
        std::string content;
        std::string reason;
    };
    // MainView does exist in the tree, but its template has no AudioController, so the last case
    // is refused for the template's kind and not for an unknown name.
    const Case cases[] = {
        {"a .png that is not a PNG", "Assets/zPak/UI/Broken.png", "GIF89a not a png", "not a PNG image"},
        {"a template that is not JSON", "Assets/zPak/UI/Broken.prefab", R"({"name": "Broken", )", "Broken"},
        {"a JSON file that is not JSON", "Assets/zPak/Main/Broken.json", "{\"a\": 1,,}", "Broken.json"},
        {"an audio list that is not JSON", "Assets/zPak/AudioInfo.json",
         "{\"Hit\": ", "AudioInfo.json must be a JSON object"},
        {"an audio list naming no audio bundle", "Assets/zPak/AudioInfo.json", R"({"Hit": "MainView"})",
         "Hit names MainView, which is not an audio bundle of the content"},
    };
    // Each case adds one bad file and removes it again, so exactly one input is at fault per run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(source_ / c.file, c.content);
        const ProgramRun run = Pack(Folders(cdn_));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("resident-pack: " + (source_ / c.file).string() + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(cdn_)) << "a failed pack leaves no half-written CDN folder";
        fs::remove(source_ / c.file);
    }
}

// Packs three bad inputs of different kinds, first without and then with --keep-going. The check
// for the CDN folder at the end covers both runs.
TEST_F(ResidentPackCli, KeepGoingListsEveryBadInputAtOnce) {
    Write(source_ / "Assets/zPak/UI/A.png", "not a png");
    Write(source_ / "Assets/zPak/UI/B.prefab", "[");
    Write(source_ / "Assets/zPak/UI/C.json", "{");

    const ProgramRun first = Pack(Folders(cdn_));
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_NE(first.err.find("A.png"), std::string::npos) << first.err;
    // A.png is expected to be met first, so B.prefab must not be mentioned yet.
    EXPECT_EQ(first.err.find("B.prefab"), std::string::npos) << "without --keep-going it stops at the first";
    EXPECT_NE(first.err.find("--keep-going lists every bad input"), std::string::npos);

    const ProgramRun all = Pack(Folders(cdn_) + " --keep-going");
    EXPECT_EQ(all.exitCode, 1);
    for (const char* file : {"A.png", "B.prefab", "C.json"})
        EXPECT_NE(all.err.find((source_ / "Assets/zPak/UI" / file).string() + ": "), std::string::npos) << all.err;
    // The count matches the three files written above, so the fixture's good inputs are not
    // counted in.
    EXPECT_NE(all.err.find("3 input(s) cannot be packed"), std::string::npos) << all.err;
    EXPECT_FALSE(fs::exists(cdn_));
}

TEST_F(ResidentPackCli, AWriteFailureSaysWhereAndWhy) {
    // A file where the output folder should be: the system refuses, whoever runs the test.
    Write(dir_.path() / "occupied", "a file");
    const ProgramRun run = Pack(Folders(dir_.path() / "occupied/cdn"));
    EXPECT_EQ(run.exitCode, 1);
    // Looks for the blocking file's path alone, so the message may name either occupied or
    // occupied/cdn.
    EXPECT_NE(run.err.find((dir_.path() / "occupied").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Not a directory"), std::string::npos) << run.err;
}

TEST_F(ResidentPackCli, TheGeneratedSigningKeyIsTheOwnersAlone) {
    // The keys folder does not exist yet, so the tool has to create it along with the file.
    const fs::path key = dir_.path() / "keys/dev.key";
    ASSERT_EQ(Pack("--generate-key " + Quoted(key)).exitCode, 0);
    const auto permissions = fs::status(key).permissions();
    // The mask is octal 077: a mode of 0600 leaves nothing, while 0640 would leave 040 and fail.
    EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    const std::string seed = ReadFile(key);
    // Asking again for the same path must succeed yet leave the stored bytes alone, since a new
    // key would not match content signed with the first.
    ASSERT_EQ(Pack("--generate-key " + Quoted(key)).exitCode, 0);
    EXPECT_EQ(ReadFile(key), seed) << "an existing key is kept";
}

}  // namespace

}  // namespace resident

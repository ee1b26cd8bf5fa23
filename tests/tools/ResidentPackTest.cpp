// The resident-pack command line as a content author meets it: help, refusals
// with a message and a non-zero exit, progress, and repeatable output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/EngineFixture.h"

namespace resident {

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ToolRun Pack(const fs::path& scratch, const std::string& args) {
    const fs::path out = scratch / "stdout.txt";
    const fs::path err = scratch / "stderr.txt";
    const std::string command =
        std::string("'") + RESIDENT_PACK_EXE + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ResidentPackCli, HelpAndRefusals) {
    host::test::TempDir dir;
    ToolRun help = Pack(dir.path(), "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: resident-pack"), std::string::npos);

    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"", "--source is required"},
        {"--frobnicate", "--frobnicate"},
        {"--source '" + (dir.path() / "missing").string() + "' --cdn '" + (dir.path() / "cdn").string() + "' --app '" +
             (dir.path() / "app").string() + "'",
         "missing"},
    };
    for (const Case& c : cases) {
        ToolRun run = Pack(dir.path(), c.args);
        EXPECT_NE(run.exitCode, 0) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
}

TEST(ResidentPackCli, PacksATreeTheSameWayTwice) {
    host::test::TempDir dir;
    const fs::path source = dir.path() / "source";
    Write(source / "Assets/zPak/Main/Config.txt", "config");
    Write(source / "Assets/zPak/UI/Views/MainView.prefab", R"({"name": "MainView"})");

    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path cdn = dir.path() / ("cdn" + std::to_string(i));
        const fs::path app = dir.path() / ("app" + std::to_string(i));
        ToolRun run = Pack(dir.path(), "--source '" + source.string() + "' --cdn '" + cdn.string() + "' --app '" +
                                           app.string() + "' --version 7");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(run.out.empty() && run.err.empty()) << "the tool reports its progress";
        for (const auto& entry : fs::recursive_directory_iterator(cdn)) {
            if (!entry.is_regular_file()) continue;
            outputs[i] += fs::relative(entry.path(), cdn).string() + "\n" + ReadFile(entry.path());
        }
        EXPECT_FALSE(outputs[i].empty());
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace

}  // namespace resident

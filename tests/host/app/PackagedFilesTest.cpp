/*
 * Checks that packaged files are read unchanged from inside the application folder and that paths
 * which could lead out of it are refused. The constructor writes real files both inside the folder
 * and beside it, then configures the folder as the root. A missing file is a quiet empty result,
 * whereas a refused path or an absent root also logs a warning.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/app/Application.h"
#include "support/EngineFixture.h"

namespace resident::host {
namespace {

using namespace std::string_literals;

// The application folder sits inside a parent that also holds a file the
// packaged paths must never reach.
class PackagedFilesTest : public test::EngineFixture {
protected:
    PackagedFilesTest() {
        std::filesystem::create_directories(root() / "config" / "nested");
        // The s suffix keeps the zero byte, which would end a plain literal, and binary mode keeps
        // the bytes as written. The temporary stream closes at the end of the statement, so the
        // file is complete before a test reads it.
        std::ofstream(root() / "config" / "app.json", std::ios::binary) << "{\"name\":\"游戏\"}\n\x00\xff"s;
        std::ofstream(root() / "config" / "nested" / "deep.txt") << "deep";
        // This file exists, so "../secret" names something real and its refusal cannot be mistaken
        // for a missing file.
        std::ofstream(outside_.path() / "secret") << "outside";
        ApplicationSettings settings;
        settings.streamingAssetsPath = root();
        Application::Configure(settings);
    }

    std::filesystem::path root() const { return outside_.path() / "app"; }

private:
    test::TempDir outside_;
};

TEST_F(PackagedFilesTest, ReadsFilesInsideTheRootByteForByte) {
    EXPECT_EQ(Application::ReadPackagedFile("config/app.json"), "{\"name\":\"游戏\"}\n\x00\xff"s);
    EXPECT_EQ(Application::ReadPackagedFile("config/nested/deep.txt"), "deep");
    EXPECT_TRUE(Application::PackagedFileExists("config/app.json"));

    EXPECT_FALSE(Application::ReadPackagedFile("config/missing.json"));
    EXPECT_FALSE(Application::PackagedFileExists("config")) << "a folder is not a file";
    EXPECT_FALSE(Application::ReadPackagedFile("config"));
    EXPECT_EQ(log().Count(LogLevel::Warning), 0) << "missing files are an expected answer";
}

TEST_F(PackagedFilesTest, HostilePathsAreRefusedWithAWarning) {
    // The s suffix keeps the text after the embedded zero; without it that entry would shrink to
    // the valid config/app.json. The path config/nested/../app.json stays inside the root and is
    // refused all the same.
    for (const std::string& hostile :
         {"../secret"s, "config/../../secret"s, "config/nested/../app.json"s, ".."s, "/etc/passwd"s,
          "config\\app.json"s, "..\\secret"s, "config/app.json\0.png"s, ""s}) {
        log().Clear();
        EXPECT_FALSE(Application::ReadPackagedFile(hostile)) << hostile;
        EXPECT_FALSE(Application::PackagedFileExists(hostile)) << hostile;
        // One warning comes from each of the two calls above, counted from the cleared log.
        EXPECT_EQ(log().Count(LogLevel::Warning), 2) << hostile;
        EXPECT_TRUE(log().Contains(LogLevel::Warning, "[Application] Refused packaged file")) << hostile;
    }
}

TEST_F(PackagedFilesTest, WithoutARootNothingIsRead) {
    Application::Configure({});
    EXPECT_FALSE(Application::ReadPackagedFile("config/app.json"));
    EXPECT_TRUE(log().Contains(LogLevel::Warning, "No application folder"));
}

}  // namespace
}  // namespace resident::host

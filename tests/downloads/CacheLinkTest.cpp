/*
 * Checks that the download cache refuses to follow symbolic links and that nothing outside its
 * folder changes. PlantedCache lays out a cache folder with a second folder beside it. Each link
 * test plants a link from one into the other, runs an operation, looks for the refusal, and then
 * inspects the outside folder. The first group calls BeneathFolder directly, under two ways of
 * resolving paths. The second runs whole downloads from a local HTTP server, with the link at
 * different places along the target and partial file paths.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include "DownloadFiles.h"
#include "downloads/BeneathFolder.h"
#include "downloads/ResumableDownload.h"
#include "host/Errors.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::Game::Downloads {
namespace {

using namespace test;
namespace fs = std::filesystem;

// A cache folder and, beside it, the file an attacker wants overwritten.
struct PlantedCache {
    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order they are declared.
    host::test::TempDir dir;
    fs::path cache = dir.path() / "cache";
    fs::path outside = dir.path() / "outside";
    const std::string original = "must stay as it is";

    PlantedCache() {
        fs::create_directories(cache);
        fs::create_directories(outside);
        WriteFile(outside / "victim", original);
    }
    // Catches a changed victim, a removed one (ReadFile then returns an empty string) and a new
    // entry beside it.
    void ExpectOutsideUnchanged() const {
        EXPECT_EQ(ReadFile(outside / "victim"), original);
        for (const auto& entry : fs::directory_iterator(outside))
            EXPECT_EQ(entry.path().filename(), "victim") << "created outside: " << entry.path();
    }
};

// Passes only for an IoError whose text names the link, so a failure for another reason, such as a
// missing file, does not count as a refusal. ADD_FAILURE records the error without throwing, so
// the catch below does not see it.
void ExpectRefused(auto&& call) {
    try {
        call();
        ADD_FAILURE() << "followed a link";
    } catch (const host::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("refusing a link"), std::string::npos) << e.what();
    }
}

class BeneathFolderTest : public testing::TestWithParam<BeneathFolder::Resolver> {};

TEST_P(BeneathFolderTest, EveryOperationRefusesALinkAtAnyStep) {
    PlantedCache c;
    fs::create_symlink(c.outside, c.cache / "sub");
    fs::create_symlink(c.outside / "victim", c.cache / "file");
    const BeneathFolder folder(c.cache, GetParam());
    // The first name has the link in the middle of the path, the second at its last step.
    for (const fs::path name : {"sub/victim", "file"}) {
        SCOPED_TRACE(name);
        ExpectRefused([&] { folder.Open(name, O_WRONLY | O_APPEND); });
        // O_TRUNC would empty the victim during the open itself, so a check made on the opened
        // file would come too late.
        ExpectRefused([&] { folder.Open(name, O_WRONLY | O_CREAT | O_TRUNC); });
        ExpectRefused([&] { folder.OpenExisting(name); });
        ExpectRefused([&] { folder.SizeOf(name); });
    }
    // Replace still has to walk through the parent folder, and there a link is refused.
    ExpectRefused([&] { folder.Replace("sub/victim", "x"); });
    // Renaming onto a link replaces the link itself.
    folder.Replace("file", "x");
    // A plain file now stands where the link was; the last line of the test shows that the victim
    // was not written through it.
    EXPECT_FALSE(fs::is_symlink(c.cache / "file"));
    // If the link were followed, this would create a folder outside, and so would the next call a
    // file.
    ExpectRefused([&] { folder.CreateFolders("sub/deeper"); });
    ExpectRefused([&] { folder.Open("sub/new", O_WRONLY | O_CREAT); });
    ExpectRefused([&] { folder.Rename("sub/victim", "taken"); });
    ExpectRefused([&] { folder.Remove("sub/victim"); });
    c.ExpectOutsideUnchanged();
}

TEST_P(BeneathFolderTest, NamesThatClimbOutAreRefused) {
    PlantedCache c;
    const BeneathFolder folder(c.cache, GetParam());
    // Three ways out of the folder: climbing at once, climbing after a step down, and an absolute
    // path. The second normalises to the same place as the first.
    for (const fs::path name : {"../outside/victim", "a/../../outside/victim", "/etc/passwd"})
        EXPECT_THROW(folder.Open(name, O_WRONLY | O_TRUNC), host::IoError) << name;
    // Turning a full path into a relative one has to fail as well when the path lies outside the
    // cache.
    EXPECT_THROW(folder.RelativeOf(c.outside / "victim"), host::IoError);
    c.ExpectOutsideUnchanged();
}

TEST_P(BeneathFolderTest, PlainFilesAndFoldersWork) {
    PlantedCache c;
    const BeneathFolder folder(c.cache, GetParam());
    folder.CreateFolders("a/b");
    folder.Replace("a/b/f", "one");
    // The second Replace overwrites an existing file; the size of 3 below is that of "two".
    folder.Replace("a/b/f", "two");
    EXPECT_EQ(folder.ReadWhole("a/b/f"), "two");
    EXPECT_EQ(folder.SizeOf("a/b/f"), 3);
    // A missing parent folder counts as a missing file: the answer is nullopt, not an exception.
    EXPECT_EQ(folder.SizeOf("a/missing/f"), std::nullopt);
    EXPECT_EQ(folder.ReadWhole("a/missing"), std::nullopt);
    // The new name is relative to the cache root, not to the source's folder; otherwise "a/b"
    // would not be empty below.
    folder.Rename("a/b/f", "g");
    folder.Remove("g");
    // Removing a file that is already gone is not an error.
    folder.Remove("g");
    EXPECT_TRUE(fs::is_empty(c.cache / "a" / "b")) << "no temporary left behind";
    EXPECT_TRUE(fs::exists(c.cache / "a"));
    EXPECT_FALSE(fs::exists(c.cache / "g"));
}

TEST_P(BeneathFolderTest, TemporariesAreFreshNamesCreatedExclusively) {
    PlantedCache c;
    const BeneathFolder folder(c.cache, GetParam());
    // The name an older build always wrote through, planted as a link.
    fs::create_symlink(c.outside / "victim", c.cache / "version.json.tmp");
    fs::path first, second;
    // Both temporaries are made for the same target, so their names have to differ from each other
    // as well as from the planted one.
    auto a = folder.CreateTemporary("version.json", first);
    auto b = folder.CreateTemporary("version.json", second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, "version.json.tmp");
    // symlink_status does not follow links, so a link to a regular file would fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.cache / first)));
    folder.Replace("version.json", "new");
    EXPECT_EQ(folder.ReadWhole("version.json"), "new");
    c.ExpectOutsideUnchanged();
}

// Runs the tests above once with each resolver; the lambda supplies the suffix of the test names,
// which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Resolvers, BeneathFolderTest,
                         testing::Values(BeneathFolder::Resolver::Auto, BeneathFolder::Resolver::PerComponent),
                         [](const auto& param) {
                             return param.param == BeneathFolder::Resolver::Auto ? "Openat2" : "PerComponent";
                         });

// A download whose cache holds a planted link fails with the refusal and
// writes nothing outside, wherever the link sits.
class CacheLinkDownloadTest : public host::test::EngineFixture {
protected:
    void SetUp() override { server.AddFile("/a.bundle", content); }
    // Shuts the engine down while the server and the cache folder still exist, since members are
    // destroyed only after TearDown.
    void TearDown() override { ShutDown(); }

    // Steps engine frames until the download ends, requires that it faulted, and returns its
    // message for the caller to search.
    std::string Run(const DownloadObject& object) {
        auto task = ResumableDownload::GetAsync(server.url("/a.bundle"), object, {}, {}, 0, false);
        EXPECT_TRUE(host::test::RunFramesUntil([this] { Step(); }, [&] { return task.isCompleted(); }, 10));
        EXPECT_EQ(task.status(), host::TaskStatus::Faulted);
        return ErrorText(task);
    }

    host::test::TestHttpServer server;
    PlantedCache c;
    std::string content = Content(4096);
    // Size and digest match what the server delivers, so neither gives the download a reason to
    // fail.
    DownloadObject ObjectAt(const fs::path& target) {
        return DownloadObject(target.string(), static_cast<std::int64_t>(content.size()), host::crypto::Md5Hex(content),
                              false, false, c.cache.string());
    }
};

TEST_F(CacheLinkDownloadTest, ALinkAtACacheSubFolderIsRefused) {
    // The target path runs through the link, so following it would overwrite the victim.
    fs::create_symlink(c.outside, c.cache / "bundles");
    EXPECT_NE(Run(ObjectAt(c.cache / "bundles" / "victim")).find("refusing a link"), std::string::npos);
    c.ExpectOutsideUnchanged();
}

TEST_F(CacheLinkDownloadTest, ALinkAtThePartialFileFolderIsRefused) {
    // The object is built first because its PartPath says where the link has to go.
    const auto object = ObjectAt(c.cache / "bundles" / "a.bundle");
    fs::create_directories(c.cache / "bundles");
    // The target's own folder is real here; only the folder for partial files leads outside.
    fs::create_symlink(c.outside, fs::path(object.PartPath).parent_path());
    EXPECT_NE(Run(object).find("refusing a link"), std::string::npos);
    c.ExpectOutsideUnchanged();
}

TEST_F(CacheLinkDownloadTest, ALinkAtThePartialFileIsNeitherAppendedToNorTruncated) {
    const auto object = ObjectAt(c.cache / "a.bundle");
    // The folder is real this time, so the partial file itself is the only link on the path.
    fs::create_directories(fs::path(object.PartPath).parent_path());
    fs::create_symlink(c.outside / "victim", object.PartPath);
    EXPECT_NE(Run(object).find("refusing a link"), std::string::npos);
    c.ExpectOutsideUnchanged();
    // The refused download must not leave a finished file at its target either.
    EXPECT_FALSE(fs::exists(c.cache / "a.bundle"));
}

}  // namespace
}  // namespace resident::Game::Downloads

/*
 * Checks how a download object validates and normalises its arguments, how it names its partial
 * file, and when Verify accepts a file on disk. The Verify tests write a file and compare it with
 * an object built from the same or from slightly different content. For bundles the object's size
 * includes the 41-byte header, while its digest covers only the payload behind it.
 */
#include "downloads/DownloadObject.h"

#include <gtest/gtest.h>

#include "DownloadFiles.h"
#include "host/Errors.h"
#include "host/crypto/Hasher.h"
#include "support/EngineFixture.h"

namespace resident::Game::Downloads {
namespace {

using namespace test;

// Has the length and the characters of a valid MD5 digest, so cases that use it fail for their
// other arguments.
const std::string kMd5(32, 'a');

TEST(DownloadObjectTest, RejectsBadArguments) {
    struct Case {
        std::int64_t size;
        std::string digest;
        bool sha256;
        const char* message;
    };
    // The sizes fail with a valid digest. The digests fail first by length, including 32 digits
    // where SHA-256 needs 64, and then by a character that is not hexadecimal at the correct
    // length.
    const Case cases[] = {
        {0, kMd5, false, "size"},
        {-5, kMd5, false, "size"},
        {1, std::string(31, 'a'), false, "下载对象缺少内容摘要"},
        {1, std::string(33, 'a'), false, "下载对象缺少内容摘要"},
        {1, kMd5, true, "下载对象缺少内容摘要"},
        {1, std::string(31, 'a') + "g", false, "下载摘要格式错误"},
        {1, std::string(63, 'F') + " ", true, "下载摘要格式错误"},
    };
    for (const auto& c : cases) {
        try {
            DownloadObject("/tmp/x", c.size, c.digest, c.sha256, false);
            // Reached only when the constructor accepts the arguments.
            ADD_FAILURE() << c.digest;
        } catch (const host::ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(DownloadObjectTest, NormalisesPathAndDigest) {
    DownloadObject o("/cache/a/../b/file.bundle", 10, std::string(32, 'A'), false, true);
    EXPECT_EQ(o.Path, "/cache/b/file.bundle");
    EXPECT_EQ(o.Digest, std::string(32, 'a'));
    // The key text is "<path>\n<size>\n<digest>\n<True|False>".
    std::string key =
        host::crypto::Sha256Hex(std::string("/cache/b/file.bundle\n10\n") + std::string(32, 'a') + "\nTrue");
    // The key is built from the normalised path and digest, so two spellings of the same download
    // share one partial file.
    EXPECT_EQ(o.PartPath, "/cache/b/.download-resume/" + key + ".part");
}

// A partial file belongs to one exact download: if any of these values changes, the name changes,
// and bytes left from the earlier download are not continued as the new one.
TEST(DownloadObjectTest, PartPathChangesWithPathSizeDigestAndHeaderFlag) {
    DownloadObject md5("/c/f", 10, kMd5, false, false);
    EXPECT_EQ(DownloadObject("/c/f", 10, kMd5, false, false).PartPath, md5.PartPath);
    EXPECT_NE(DownloadObject("/c/f", 11, kMd5, false, false).PartPath, md5.PartPath);
    EXPECT_NE(DownloadObject("/c/f", 10, std::string(32, 'c'), false, false).PartPath, md5.PartPath);
    EXPECT_NE(DownloadObject("/c/f", 10, kMd5, false, true).PartPath, md5.PartPath);
    EXPECT_NE(DownloadObject("/c/g", 10, kMd5, false, false).PartPath, md5.PartPath);
}

class VerifyTest : public ::testing::Test {
protected:
    host::test::TempDir dir;
    std::filesystem::path file = dir.path() / "f.bin";
};

TEST_F(VerifyTest, PlainFilesByMd5AndSha256) {
    std::string content = Content(1000);
    WriteFile(file, content);
    EXPECT_TRUE(ObjectFor(file, content).Verify(file.string()));
    EXPECT_TRUE(ObjectFor(file, content, true).Verify(file.string()));

    std::string changed = content;
    // One flipped bit keeps the size, so only the digest can tell the two apart.
    changed[500] ^= 1;
    EXPECT_FALSE(ObjectFor(file, changed).Verify(file.string()));
    // Here the object expects one byte more than the file has.
    EXPECT_FALSE(ObjectFor(file, content + "x").Verify(file.string()));
    // A missing file and a folder both give false instead of an exception.
    EXPECT_FALSE(ObjectFor(file, content).Verify((dir.path() / "missing").string()));
    EXPECT_FALSE(ObjectFor(file, content).Verify(dir.path().string()));
}

TEST_F(VerifyTest, BundleHeaderRepeatsDigestAndSizeAndTheDigestCoversThePayload) {
    std::string payload = Content(500);
    std::string bundle = WithBundleHeader(payload);
    // The altered bundles below keep the same length, so this size fits each of them and the
    // header has to decide.
    auto object = [&](const std::string& digest) {
        return DownloadObject(file.string(), static_cast<std::int64_t>(bundle.size()), digest, false, true);
    };
    const std::string digest = host::crypto::Md5Hex(payload);

    WriteFile(file, bundle);
    EXPECT_TRUE(object(digest).Verify(file.string()));

    // The header claims 542 bytes while the file still has 541.
    std::string wrongSize = WithBundleHeader(payload, static_cast<std::int64_t>(bundle.size()) + 1);
    WriteFile(file, wrongSize);
    EXPECT_FALSE(object(digest).Verify(file.string()));

    std::string wrongLength = bundle;
    // The first byte gives the length of the digest text and has to be 32.
    wrongLength[0] = 31;
    WriteFile(file, wrongLength);
    EXPECT_FALSE(object(digest).Verify(file.string()));

    std::string upperDigest = bundle;
    // Bytes 1 to 32 hold the digest. The constructor lowers the case of its own digest, but the
    // one in the header has to match exactly.
    for (int i = 1; i <= 32; ++i) upperDigest[i] = static_cast<char>(std::toupper(upperDigest[i]));
    WriteFile(file, upperDigest);
    EXPECT_FALSE(object(digest).Verify(file.string()));

    // A file shorter than its header, with a matching length.
    std::string shortFile(20, 'x');
    WriteFile(file, shortFile);
    // The size of 20 matches the file, so the length check passes and the missing header has to be
    // noticed.
    EXPECT_FALSE(DownloadObject(file.string(), 20, digest, false, true).Verify(file.string()));
}

}  // namespace
}  // namespace resident::Game::Downloads

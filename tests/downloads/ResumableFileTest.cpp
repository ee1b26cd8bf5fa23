/*
 * Checks the disk side of a resumable download without a network, by handing response headers and
 * body bytes straight to ResumableFile. A response goes through Begin, then Write for its pieces,
 * then End, which returns true once the object is complete; Commit then puts the file at the
 * target. Partial data lives at PartPath, and a whole response that may not overwrite it is
 * collected in a second file ending in ".full". Classify tells the two expected error types apart,
 * so tests can compare both type and message.
 */
#include "downloads/ResumableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "DownloadFiles.h"
#include "downloads/RangeResponseException.h"
#include "host/Errors.h"
#include "support/EngineFixture.h"

namespace resident::Game::Downloads {
namespace {

using namespace test;
namespace fs = std::filesystem;

enum class Outcome { Accepted, Range, Io };

// Runs `f` and names how it ended; the message goes to `message`.
template <class F>
Outcome Classify(F&& f, std::string& message) {
    // `message` is written only when one of the two types is caught, so a caller expecting an
    // empty text must pass a fresh string. Other exceptions pass through and fail the test.
    try {
        f();
        return Outcome::Accepted;
    } catch (const RangeResponseException& e) {
        message = e.what();
        return Outcome::Range;
    } catch (const host::IoError& e) {
        message = e.what();
        return Outcome::Io;
    }
}

class ResumableFileTest : public ::testing::Test {
protected:
    host::test::TempDir dir;
    fs::path target = dir.path() / "bundles" / "a.bundle";
    std::string content = Content(1000);
    DownloadObject object = ObjectFor(target, content);

    void Write(ResumableFile& file, std::string_view bytes) {
        file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    bool Exists(const std::string& path) { return fs::exists(path); }
};

TEST_F(ResumableFileTest, ParseRange) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t start, end, total;
    };
    // The accepted form is unit, one space, start-end/total, with the unit in either case. Unknown
    // totals, signs, digit grouping, doubled spaces and extra parts are refused.
    // 9223372036854775807 is the largest std::int64_t, and one more must be refused instead of
    // wrapping.
    const Case cases[] = {
        {"bytes 0-499/1000", true, 0, 499, 1000},
        {"BYTES 5-5/6", true, 5, 5, 6},
        {"bytes 0-9223372036854775807/9223372036854775807", true, 0, INT64_MAX, INT64_MAX},
        {"bytes 0-499/*", false, 0, 0, 0},
        {"bytes */1000", false, 0, 0, 0},
        {"bytes 0-499", false, 0, 0, 0},
        {"bytes 0-499/1000/1", false, 0, 0, 0},
        {"bytes 0-4-9/10", false, 0, 0, 0},
        {"bytes  0-499/1000", false, 0, 0, 0},
        {"bytes +0-499/1000", false, 0, 0, 0},
        {"bytes 0-499/1,000", false, 0, 0, 0},
        {"bytes 0-499/9223372036854775808", false, 0, 0, 0},
        {"bytes 0-/1000", false, 0, 0, 0},
        {"bytes=0-499/1000", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 exposes an output left unset on success. After a refusal the outputs
        // are not checked.
        std::int64_t s = -1, e = -1, t = -1;
        ASSERT_EQ(ResumableFile::ParseRange(c.text, s, e, t), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(std::tie(s, e, t), std::tie(c.start, c.end, c.total)) << c.text;
    }
}

TEST_F(ResumableFileTest, BeginChecksPartialResponses) {
    struct Case {
        std::int64_t partial;  // bytes already in the partial file
        std::int64_t offset;   // first byte the request asked for
        std::int64_t status;
        const char* range;
        const char* encoding;
        const char* length;
        Outcome outcome;
        const char* message;
    };
    // Each request asks for 500 bytes from `offset`. An answer may stop sooner (0-299) but not
    // reach further (0-500). A length header may be absent, but if present it must equal end -
    // start + 1, so 501 does not fit 0-499. With 10 bytes on disk and a request from 0, appending
    // would put the data at the wrong place, hence the I/O error.
    const Case cases[] = {
        {0, 0, 206, "bytes 0-499/1000", "", "500", Outcome::Accepted, ""},
        {0, 0, 206, "bytes 0-299/1000", "identity ", "", Outcome::Accepted, ""},
        {100, 100, 206, "bytes 100-599/1000", "IDENTITY", "500", Outcome::Accepted, ""},
        {0, 0, 206, "bytes 1-499/1000", "", "", Outcome::Range, "Content-Range 与下载对象或请求偏移不符"},
        {0, 0, 206, "bytes 0-500/1000", "", "", Outcome::Range, "Content-Range 与下载对象或请求偏移不符"},
        {0, 0, 206, "bytes 0-499/*", "", "", Outcome::Range, "Content-Range 与下载对象或请求偏移不符"},
        {0, 0, 206, "bytes 0-499/1001", "", "", Outcome::Range, "Content-Range 与下载对象或请求偏移不符"},
        {0, 0, 206, "", "", "", Outcome::Range, "Content-Range 与下载对象或请求偏移不符"},
        {0, 0, 206, "bytes 0-499/1000", "gzip", "500", Outcome::Range, "压缩范围响应不能按文件偏移拼接"},
        {0, 0, 206, "bytes 0-499/1000", "", "501", Outcome::Range, "范围响应长度不一致"},
        {0, 0, 206, "bytes 0-499/1000", "", "abc", Outcome::Range, "范围响应长度不一致"},
        {10, 0, 206, "bytes 0-499/1000", "", "500", Outcome::Io, "分片长度在请求期间改变"},
        {0, 0, 416, "", "", "", Outcome::Range, "服务器拒绝当前范围，需要重新取得完整对象"},
        {0, 0, 503, "", "", "", Outcome::Io, "HTTP 下载失败: 503"},
        {0, 0, 0, "", "", "", Outcome::Io, "HTTP 下载失败: 0"},
    };
    for (const auto& c : cases) {
        // A partial file left by the previous case would change the length that Begin compares
        // with the offset.
        fs::remove(object.PartPath);
        if (c.partial > 0) WriteFile(object.PartPath, content.substr(0, static_cast<std::size_t>(c.partial)));
        ResumableFile file(object);
        std::string message;
        Outcome got = Classify(
            [&] { file.Begin(c.status, c.range, c.encoding, c.length, c.offset, c.offset + 499, true); }, message);
        EXPECT_EQ(got, c.outcome) << c.range << " " << c.encoding << " " << message;
        EXPECT_EQ(message, c.message) << c.range;
    }
}

TEST_F(ResumableFileTest, RangeAppendsToThePartialFileAndCommitMovesItInPlace) {
    ResumableFile file(object);
    file.Begin(206, "bytes 0-599/1000", "", "600", 0, 999, true);
    Write(file, content.substr(0, 600));
    EXPECT_EQ(file.AvailableBytes(), 600);
    // The response is complete as declared, but the object still lacks 400 of its 1000 bytes, so
    // End returns false instead of throwing.
    EXPECT_FALSE(file.End(true));

    file.Begin(206, "bytes 600-999/1000", "", "", 600, 999, true);
    Write(file, content.substr(600));
    EXPECT_TRUE(file.End(true));
    // End completes the partial file but leaves the target alone; the move is up to Commit.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(target), content);
    EXPECT_FALSE(Exists(object.PartPath));
}

TEST_F(ResumableFileTest, WriteEnforcesTheDeclaredRange) {
    ResumableFile file(object);
    std::string message;
    // Writing before Begin is a misuse of the class, so it has its own error type apart from the
    // two download errors.
    EXPECT_THROW(Write(file, "x"), host::InvalidOperationError);

    // The response declares ten bytes, although up to 1000 were asked for. After nine, a piece of
    // two would make eleven, and it is refused whole instead of being cut to the one byte that
    // fits.
    file.Begin(206, "bytes 0-9/1000", "", "", 0, 999, true);
    Write(file, content.substr(0, 9));
    EXPECT_EQ(Classify([&] { Write(file, content.substr(9, 2)); }, message), Outcome::Range);
    EXPECT_EQ(message, "响应超过声明范围");
    // The refused piece left nothing on disk.
    EXPECT_EQ(file.Length(), 9);
    // Nine of ten declared bytes is an early end, not a bad response: the error is an I/O one and
    // the nine bytes stay on disk.
    EXPECT_EQ(Classify([&] { file.End(true); }, message), Outcome::Io);
    EXPECT_EQ(message, "响应提前结束");
    EXPECT_EQ(ReadFile(object.PartPath), content.substr(0, 9));
}

TEST_F(ResumableFileTest, WholeResponseOfTheExactLengthReplacesThePartialFileInPlace) {
    WriteFile(object.PartPath, content.substr(0, 300));
    ResumableFile file(object);
    // Status 200 with the exact object length and resuming allowed: Begin drops the 300 old bytes
    // at once, and the body goes straight into the partial file.
    file.Begin(200, "", "", "1000", 300, 999, true);
    EXPECT_TRUE(file.IsFullResponse());
    EXPECT_EQ(file.Length(), 0);
    Write(file, content.substr(0, 400));
    EXPECT_EQ(file.AvailableBytes(), 400);
    Write(file, content.substr(400));
    EXPECT_TRUE(file.End(true));
    EXPECT_FALSE(Exists(object.PartPath + ".full"));
}

TEST_F(ResumableFileTest, WholeResponseThatCannotGoInPlaceMustVerifyThroughTheFullFile) {
    struct Case {
        const char* encoding;
        const char* length;
        bool allowResume;
    };
    // Three separate reasons to keep the old part until the new body verifies: a compressed body,
    // an unknown length, and resuming not allowed.
    for (Case c : {Case{"gzip", "1000", true}, Case{"", "", true}, Case{"", "1000", false}}) {
        fs::remove(object.PartPath);
        WriteFile(object.PartPath, content.substr(0, 300));
        ResumableFile file(object);
        file.Begin(200, "", c.encoding, c.length, 300, 999, c.allowResume);
        EXPECT_EQ(file.Length(), 300) << c.encoding << c.length;
        // 250 is less than the 300 bytes already in the part, so the next check shows that
        // AvailableBytes counts the new body and not the old part.
        Write(file, content.substr(0, 250));
        EXPECT_EQ(file.AvailableBytes(), 250);
        EXPECT_TRUE(Exists(object.PartPath + ".full"));
        Write(file, content.substr(250));
        EXPECT_TRUE(file.End(true));
        EXPECT_EQ(ReadFile(object.PartPath), content);
        EXPECT_FALSE(Exists(object.PartPath + ".full"));
    }
}

TEST_F(ResumableFileTest, WholeResponseThatFailsVerificationNeverReachesThePartialFile) {
    WriteFile(object.PartPath, content.substr(0, 300));
    ResumableFile file(object);
    file.Begin(200, "", "gzip", "1000", 300, 999, true);
    std::string wrong = content;
    // One flipped bit in the last byte keeps the length right, so the digest has to catch it.
    wrong[999] ^= 0x40;
    Write(file, wrong);
    std::string message;
    EXPECT_EQ(Classify([&] { file.End(true); }, message), Outcome::Range);
    EXPECT_EQ(message, "完整响应内容校验失败");
    EXPECT_EQ(ReadFile(object.PartPath), content.substr(0, 300));
    // End(true) has already thrown for this response; closing it with End(false) must still work
    // and leave no full file.
    file.End(false);
    EXPECT_FALSE(Exists(object.PartPath + ".full"));
}

TEST_F(ResumableFileTest, FailedWholeResponseDeletesTheFullFile) {
    ResumableFile file(object);
    file.Begin(200, "", "", "", 0, 999, true);
    Write(file, content.substr(0, 100));
    EXPECT_FALSE(file.End(false));
    EXPECT_FALSE(Exists(object.PartPath + ".full"));
}

TEST_F(ResumableFileTest, ConstructorDropsLeftoversThatCannotBeResumed) {
    // 1005 bytes cannot be the start of a 1000-byte object. The full file is dropped as well, even
    // though its content is complete and correct.
    WriteFile(object.PartPath, content + "extra");
    WriteFile(object.PartPath + ".full", content);
    ResumableFile file(object);
    EXPECT_FALSE(Exists(object.PartPath));
    EXPECT_FALSE(Exists(object.PartPath + ".full"));
}

TEST_F(ResumableFileTest, CommitDiscardsAPartialFileWithTheWrongDigest) {
    std::string wrong = content;
    wrong[0] ^= 1;
    // The length is right, so the fault shows up when Commit checks the digest.
    WriteFile(object.PartPath, wrong);
    ResumableFile file(object);
    std::string message;
    EXPECT_EQ(Classify([&] { file.Commit(); }, message), Outcome::Range);
    EXPECT_EQ(message, "下载内容摘要不符，已废弃本对象分片");
    EXPECT_FALSE(Exists(object.PartPath));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ResumableFileTest, CommitLeavesAVerifiedTargetAloneAndReplacesAWrongOne) {
    WriteFile(target, content);
    // Moving another file over the target would give the path a new inode number, so equal numbers
    // show that the verified target stayed in place.
    struct stat before {};
    ::stat(target.c_str(), &before);
    WriteFile(object.PartPath, content);
    {
        // The scope ends this session before the second half writes a new partial file at the same
        // path.
        ResumableFile file(object);
        EXPECT_TRUE(file.Commit());
    }
    struct stat after {};
    ::stat(target.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(Exists(object.PartPath));

    WriteFile(target, "stale");
    WriteFile(object.PartPath, content);
    ResumableFile file(object);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(target), content);
}

}  // namespace
}  // namespace resident::Game::Downloads

/*
 * Checks that hash state saved with a partial file lets a later session finish the digest without
 * reading the old bytes, and that the state is refused once the file has changed. The first tests
 * feed PartDigest directly and pass it through Serialize and Parse. The others run two
 * ResumableFile sessions over one partial file and use the process's read counter from /proc, so
 * they need Linux, to tell whether the old half was read again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <fstream>
#include <random>

#include "DownloadFiles.h"
#include "downloads/PartDigest.h"
#include "downloads/RangeResponseException.h"
#include "downloads/ResumableFile.h"
#include "support/EngineFixture.h"

namespace resident::Game::Downloads {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Returns a view, not a copy, so `text` must outlive it, and from + count must stay within `text`.
std::span<const std::uint8_t> Bytes(std::string_view text, std::size_t from, std::size_t count) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()) + from, count};
}

FileFingerprint FingerprintOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return FileFingerprint::Of(info);
}

// Bytes this process has read through read(2) so far.
std::int64_t BytesRead() {
    // The file holds name and number pairs such as "rchar: 1234". That counter includes reads
    // served from the page cache, so reading back a freshly written file still shows. Reading this
    // file adds a little to it too.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Pieces of 1..4099 bytes, with the saved state taken up again at `restartAt`
// (inside the bundle header for one case), must give the digest of the whole.
// Bundle files carry MD5 text in their header, so they are MD5 only.
TEST(PartDigestTest, SmallPiecesAcrossARestartGiveTheDigestOfTheWholeFile) {
    struct Case {
        bool sha256;
        bool bundle;
        std::size_t restartAt;
    };
    host::test::TempDir dir;
    // A one-byte file supplies a real fingerprint; its size is replaced below by the number of
    // bytes hashed.
    const fs::path marker = dir.path() / "marker";
    WriteFile(marker, "x");
    const FileFingerprint file = FingerprintOf(marker);
    for (Case c : {Case{false, false, 150000}, Case{true, false, 7}, Case{false, true, 20}, Case{false, true, 41}}) {
        const std::string payload = Content(300000, 3);
        const std::string content = c.bundle ? WithBundleHeader(payload) : payload;
        // For a bundle the expected digest covers the payload without the header, so PartDigest
        // must leave the header out even when it arrives in pieces or on both sides of the
        // restart.
        const std::string digest = c.sha256 ? host::crypto::Sha256Hex(c.bundle ? payload : content)
                                            : host::crypto::Md5Hex(c.bundle ? payload : content);
        const DownloadObject object((dir.path() / "a").string(), static_cast<std::int64_t>(content.size()), digest,
                                    c.sha256, c.bundle);
        // Seeding with the restart point gives the same piece sizes on every run, so a failure can
        // be repeated.
        std::mt19937 random(c.restartAt);
        PartDigest running(object);
        std::size_t at = 0;
        auto feedUntil = [&](std::size_t end) {
            while (at < end) {
                const std::size_t count = std::min<std::size_t>(end - at, 1 + random() % 4099);
                running.Update(Bytes(content, at, count));
                at += count;
            }
        };
        feedUntil(c.restartAt);
        FileFingerprint saved = file;
        // The fingerprint has to describe a file as long as the data hashed so far, for example
        // 150000 bytes in the first case.
        saved.size = static_cast<std::int64_t>(c.restartAt);
        auto resumed = PartDigest::Parse(object, running.Serialize(object, saved), saved);
        ASSERT_TRUE(resumed) << c.restartAt;
        // From here on the digest rests on the parsed state alone, so anything lost in the saved
        // text would show in the final match.
        running = *resumed;
        feedUntil(content.size());
        EXPECT_TRUE(running.Matches(object)) << c.sha256 << c.bundle;

        // The counter-check: a change in the last byte, which is payload in bundles too, must not
        // match.
        std::string flipped = content;
        flipped[content.size() - 1] ^= 1;
        PartDigest wrong(object);
        wrong.Update(Bytes(flipped, 0, flipped.size()));
        EXPECT_FALSE(wrong.Matches(object)) << c.sha256 << c.bundle;
    }
}

TEST(PartDigestTest, ASavedStateIsRefusedUnlessItDescribesTheFileAndTheObject) {
    host::test::TempDir dir;
    const fs::path marker = dir.path() / "marker";
    // Ten bytes, as many as are hashed below, so file size and hashed length agree in the accepted
    // case.
    WriteFile(marker, "0123456789");
    const FileFingerprint file = FingerprintOf(marker);
    const std::string content = Content(10);
    const DownloadObject md5 = ObjectFor(dir.path() / "a", content);
    const DownloadObject sha = ObjectFor(dir.path() / "a", content, true);
    PartDigest digest(md5);
    digest.Update(Bytes(content, 0, 10));
    const std::string record = digest.Serialize(md5, file);
    // The unchanged record must be accepted first; otherwise the refusals below would prove
    // nothing about their single changes.
    ASSERT_TRUE(PartDigest::Parse(md5, record, file));

    FileFingerprint changed = file;
    changed.changedNs += 1;
    std::string altered = record;
    altered[20] ^= 1;
    EXPECT_FALSE(PartDigest::Parse(md5, record, changed)) << "the file changed since";
    EXPECT_FALSE(PartDigest::Parse(md5, altered, file)) << "the record was altered";
    EXPECT_FALSE(PartDigest::Parse(md5, record.substr(0, record.size() - 1), file)) << "cut short";
    EXPECT_FALSE(PartDigest::Parse(sha, record, file)) << "same partial file, other hash kind";
}

class ResumedPartTest : public ::testing::Test {
protected:
    host::test::TempDir dir;
    fs::path target = dir.path() / "bundles" / "a.bundle";
    std::string content = Content(4u << 20, 5);
    DownloadObject object = ObjectFor(target, content);
    // Half of the 4 MiB object. Reading this half back adds at least 2,097,152 to the counter, far
    // above the 64 KiB that the first test tolerates.
    static constexpr std::int64_t kHalf = 2 << 20;

    // One response of [from, to) written in pieces, as a session that then ends.
    bool Receive(ResumableFile& file, std::int64_t from, std::int64_t to) {
        // `to` is exclusive but the header's end is inclusive: the first half, 0 to 2097152, is
        // declared as "bytes 0-2097151/4194304".
        file.Begin(
            206, "bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" + std::to_string(content.size()),
            "", "", from, to - 1, true);
        for (std::int64_t at = from; at < to; at += 65536) {
            const auto count = static_cast<int>(std::min<std::int64_t>(65536, to - at));
            file.Write(reinterpret_cast<const std::uint8_t*>(content.data() + at), count);
        }
        return file.End(true);
    }
    void FirstSession() {
        // Destroying this object at the end of the function ends the session; the partial file and
        // its saved state stay on disk for the next one.
        ResumableFile file(object);
        EXPECT_FALSE(Receive(file, 0, kHalf));
    }
};

TEST_F(ResumedPartTest, AResumedPartIsCommittedWithoutReadingItBack) {
    FirstSession();
    // Taken before the constructor runs, so that anything read while opening the partial file is
    // counted.
    const std::int64_t before = BytesRead();
    ResumableFile file(object);
    EXPECT_TRUE(Receive(file, kHalf, static_cast<std::int64_t>(content.size())));
    EXPECT_TRUE(file.Commit(ResumableFile::TargetCheck::KnownStale));
    EXPECT_LT(BytesRead() - before, 64 * 1024) << "the partial file was read back";
    EXPECT_EQ(ReadFile(target), content);
    EXPECT_FALSE(fs::exists(object.PartPath + ".digest"));
}

// Bytes changed while no session ran are found by the hash of the part, even
// when whoever changed them set the modification time back.
TEST_F(ResumedPartTest, APartChangedBetweenSessionsIsHashedAgainAndRefused) {
    for (bool restoreTime : {false, true}) {
        fs::remove_all(target.parent_path());
        FirstSession();
        struct stat saved {};
        ::stat(object.PartPath.c_str(), &saved);
        // The change time moves in coarse ticks: change the file in a later one.
        timespec now{};
        do clock_gettime(CLOCK_REALTIME_COARSE, &now);
        while (now.tv_sec == saved.st_ctim.tv_sec && now.tv_nsec <= saved.st_ctim.tv_nsec);
        {
            // Opening for both reading and writing keeps the existing content, where writing alone
            // would truncate it. The length stays the same, so the size cannot reveal the change.
            std::fstream part(object.PartPath, std::ios::in | std::ios::out | std::ios::binary);
            part.seekp(1000);
            part.put(static_cast<char>(content[1000] ^ 0x20));
        }
        // Setting the old times back itself updates the change time, which a program cannot set
        // this way, so the fingerprint still differs.
        if (restoreTime) {
            const timespec times[2] = {saved.st_atim, saved.st_mtim};
            ::utimensat(AT_FDCWD, object.PartPath.c_str(), times, 0);
        }
        const std::int64_t before = BytesRead();
        ResumableFile file(object);
        // The lengths add up, so End reports a complete part; the altered byte comes to light in
        // Commit.
        EXPECT_TRUE(Receive(file, kHalf, static_cast<std::int64_t>(content.size())));
        EXPECT_GE(BytesRead() - before, kHalf) << "the changed part was not hashed again";
        EXPECT_THROW(file.Commit(ResumableFile::TargetCheck::KnownStale), RangeResponseException) << restoreTime;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(object.PartPath));
    }
}

}  // namespace
}  // namespace resident::Game::Downloads

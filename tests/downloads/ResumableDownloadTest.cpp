/*
 * Runs ResumableDownload::GetAsync against a local HTTP server that can be told to misbehave, and
 * checks the ranges requested, the final file, the leftovers on disk and the progress reported.
 * Faults, pauses and leftover files are set up first, then Start begins the download, Finish steps
 * frames until its task completes, and ExpectDone checks a success. The callback passed by Start
 * appends to a list shared by the whole test, which the progress rules then read.
 */
#include "downloads/ResumableDownload.h"

#include <gtest/gtest.h>

#include <chrono>

#include "DownloadFiles.h"
#include "downloads/RangeResponseException.h"
#include "host/time/Time.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace resident::Game::Downloads {
namespace {

using namespace test;
using host::test::HttpFault;
namespace fs = std::filesystem;

constexpr std::int64_t kChunk = ResumableDownload::ChunkBytes;

// Both ends are inclusive, as in an HTTP Range header, so the first chunk is 0 to kChunk - 1.
std::string RangeText(std::int64_t start, std::int64_t end) {
    return "bytes=" + std::to_string(start) + "-" + std::to_string(end);
}

class ResumableDownloadTest : public host::test::EngineFixture {
protected:
    void SetUp() override { server.AddFile("/a.bundle", content); }
    // TearDown runs before the members are destroyed, so the engine goes down while `server` and
    // `progress`, which the callback reaches through `this`, still exist.
    void TearDown() override { ShutDown(); }

    host::Task<std::string> Start(std::int32_t retries = 3, std::string url = {}, bool packaged = false,
                                  host::CancellationToken token = {}) {
        if (url.empty()) url = server.url("/a.bundle");
        return ResumableDownload::GetAsync(
            url, object, token, [this](std::int64_t b) { progress.push_back(b); }, retries, packaged);
    }
    // Returns false on a timeout. True means the task completed, which includes failure and
    // cancellation, so callers still have to look at its status or result.
    template <class T>
    bool Finish(const host::Task<T>& task, double seconds = 10) {
        return host::test::RunFramesUntil([this] { Step(); }, [&] { return task.isCompleted(); }, seconds);
    }
    std::vector<std::string> Ranges() {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.range);
        return out;
    }
    // A failing ASSERT here leaves this helper but not the calling test, which carries on with its
    // own checks.
    void ExpectDone(const host::Task<std::string>& task) {
        ASSERT_TRUE(Finish(task));
        ASSERT_EQ(task.status(), host::TaskStatus::Succeeded) << ErrorText(task);
        EXPECT_EQ(task.result(), object.Path);
        EXPECT_TRUE(object.Verify(object.Path));
        EXPECT_FALSE(fs::exists(object.PartPath));
        EXPECT_FALSE(fs::exists(object.PartPath + ".full"));
        // The set is shared by the whole process, so an entry left behind would outlive this test.
        EXPECT_TRUE(ResumableDownload::Active->empty());
        ExpectProgressRules();
    }
    // The full size must be reported exactly once, as the last value. Earlier values may fall when
    // a download starts over: for a size of 100, the list 40, 0, 100 passes and 100, 100 fails.
    void ExpectProgressRules() {
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), object.Size);
        for (std::size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LT(progress[i], object.Size) << i;
    }

    host::test::TestHttpServer server;
    host::test::TempDir dir;
    // One and a half chunks, so a clean download takes one full range and one half range. `object`
    // is computed from this and `target`, so these members must stay in this order.
    std::string content = Content(static_cast<std::size_t>(kChunk + kChunk / 2));
    fs::path target = dir.path() / "bundles" / "a.bundle";
    DownloadObject object = ObjectFor(target, content);
    std::vector<std::int64_t> progress;
};

TEST_F(ResumableDownloadTest, FetchesInRangesOfAtMostOneMebibyte) {
    auto task = Start();
    ExpectDone(task);
    EXPECT_EQ(Ranges(), (std::vector<std::string>{RangeText(0, kChunk - 1), RangeText(kChunk, object.Size - 1)}));
    for (const auto& r : server.requests()) EXPECT_EQ(r.acceptEncoding, "identity");
}

TEST_F(ResumableDownloadTest, ATargetThatAlreadyVerifiesNeedsNoRequest) {
    WriteFile(target, content);
    auto task = Start();
    ExpectDone(task);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(progress, std::vector<std::int64_t>{object.Size});
}

TEST_F(ResumableDownloadTest, ResumesFromAPartialFileLeftByAnEarlierRun) {
    // These bytes end inside the first chunk, and the rest of the object fits in one range, so a
    // single request finishes it.
    WriteFile(object.PartPath, content.substr(0, 700'000));
    auto task = Start();
    ExpectDone(task);
    EXPECT_EQ(Ranges(), (std::vector<std::string>{RangeText(700'000, object.Size - 1)}));
}

TEST_F(ResumableDownloadTest, ACompletePartialFileIsCommittedWithoutARequest) {
    WriteFile(object.PartPath, content);
    auto task = Start();
    ExpectDone(task);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ResumableDownloadTest, ACompletePartialFileWithTheWrongDigestIsDroppedForAWholeRequest) {
    std::string wrong = content;
    wrong[100] ^= 1;
    WriteFile(object.PartPath, wrong);
    // With one retry allowed, dropping the bad partial file may use up at most one failure.
    auto task = Start(/*retries=*/1);
    ExpectDone(task);
    EXPECT_EQ(Ranges(), std::vector<std::string>{""});
}

TEST_F(ResumableDownloadTest, MisbehavingServersNeverCorruptTheFile) {
    // What the second request asks for after the first answer went wrong:
    // "" is a whole-object request, "none" means one request sufficed.
    struct Case {
        HttpFault fault;
        std::string secondRange;
    };
    // A whole body that verifies ends the download at once. An answer that contradicts the request
    // leads to a whole-object request. A transfer that merely stops early keeps its bytes: half a
    // chunk on disk makes the next range start at kChunk / 2 and end exactly on the last byte,
    // while CutShort leaves kChunk - 1 bytes, so that range is clipped to the object's end.
    // ServerError delivers nothing, so the first range is asked for again.
    const Case cases[] = {
        {HttpFault::IgnoreRange, "none"},
        {HttpFault::GzipLabelWhole, "none"},
        {HttpFault::Status416, ""},
        {HttpFault::WrongStart, ""},
        {HttpFault::WrongTotal, ""},
        {HttpFault::StarTotal, ""},
        {HttpFault::GzipRange, ""},
        {HttpFault::GzipWhole, ""},
        {HttpFault::LongBody, ""},
        {HttpFault::OneByteLong, ""},
        {HttpFault::ShortRange, RangeText(kChunk / 2, kChunk / 2 + kChunk - 1)},
        {HttpFault::DropMidBody, RangeText(kChunk / 2, kChunk / 2 + kChunk - 1)},
        {HttpFault::CutShort, RangeText(kChunk - 1, object.Size - 1)},
        {HttpFault::ServerError, RangeText(0, kChunk - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // A target left by the previous case would verify and need no request, and its progress
        // values would break the rule that the full size comes once and last.
        fs::remove(target);
        progress.clear();
        server.ResetCounters();
        server.SetFault(c.fault, 1);
        auto task = Start();
        ExpectDone(task);
        auto ranges = Ranges();
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges[0], RangeText(0, kChunk - 1));
        if (c.secondRange == "none") {
            EXPECT_EQ(ranges.size(), 1u);
            continue;
        }
        // A lower bound, since more requests may follow: after ServerError the two normal ranges
        // are still to come, which makes three.
        ASSERT_GE(ranges.size(), 2u);
        EXPECT_EQ(ranges[1], c.secondRange);
    }
}

TEST_F(ResumableDownloadTest, FailsWithTheLastErrorAfterMoreThanRetriesFailures) {
    server.SetFault(HttpFault::ServerError);
    for (int retries : {0, 2}) {
        server.ResetCounters();
        // The expected waits add up to 0.9 s for two retries, 0.3 after the first failure and 0.6
        // after the second, and to 0 for none. The formula below gives 0.3 * 2 * 3 / 2 = 0.9.
        const double started = host::Time::time();
        auto task = Start(retries);
        ASSERT_TRUE(Finish(task));
        EXPECT_EQ(server.requestCount(), retries + 1);
        EXPECT_THROW(task.result(), host::IoError);
        EXPECT_EQ(ErrorText(task), "HTTP 下载失败: 503");
        // Back-off of 0.3 s times the failure count between attempts.
        EXPECT_GE(host::Time::time() - started, 0.3 * retries * (retries + 1) / 2 - 1e-3);
        EXPECT_TRUE(ResumableDownload::Active->empty());
    }
}

TEST_F(ResumableDownloadTest, RangeFailuresSwitchToWholeRequestsForTheRestOfTheCall) {
    // The second fault hits a whole-object request. A drop alone would be resumed by range, so the
    // third request being whole again shows that the switch is remembered.
    server.SetFaults({HttpFault::WrongTotal, HttpFault::DropMidBody});
    auto task = Start(3);
    ExpectDone(task);
    EXPECT_EQ(Ranges(), (std::vector<std::string>{RangeText(0, kChunk - 1), "", ""}));
}

TEST_F(ResumableDownloadTest, ADroppedTransferKeepsItsDataForTheNextAttempt) {
    server.SetFault(HttpFault::DropMidBody, 1);
    // No retries, so the call ends on the drop and the partial file can be inspected before
    // another attempt adds to it.
    auto task = Start(0);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(ErrorText(task).rfind("下载连接未完成: HTTP 206", 0), 0u) << ErrorText(task);
    EXPECT_EQ(fs::file_size(object.PartPath), static_cast<std::uintmax_t>(kChunk / 2));
}

TEST_F(ResumableDownloadTest, TwoCallsForTheSamePathShareOneTransfer) {
    auto first = Start();
    std::vector<std::int64_t> secondProgress;
    // Started before any frame is stepped, while the first call is still open. This caller hears
    // just the final size, and the two requests counted below are the two ranges of one transfer.
    auto second = ResumableDownload::GetAsync(
        server.url("/a.bundle"), object, {}, [&](std::int64_t b) { secondProgress.push_back(b); }, 3, false);
    ExpectDone(first);
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(second.result(), object.Path);
    EXPECT_EQ(secondProgress, std::vector<std::int64_t>{object.Size});
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(ResumableDownloadTest, LocalPathsAreReadAsFileUrlsWithoutRanges) {
    // The space in the directory name checks that the path survives being turned into a URL.
    fs::path source = dir.path() / "source dir" / "a.bundle";
    WriteFile(source, content);
    auto task = Start(0, source.string());
    ExpectDone(task);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ResumableDownloadTest, LocalFilesThatDoNotVerifyOnlyCountAsFailures) {
    fs::path source = dir.path() / "source" / "a.bundle";
    std::string wrong = content;
    wrong[0] ^= 1;
    WriteFile(source, wrong);
    // One retry gives two attempts at the same bad file, so the last error is again the failed
    // verification.
    auto task = Start(1, source.string());
    ASSERT_TRUE(Finish(task));
    EXPECT_THROW(task.result(), RangeResponseException);
    EXPECT_EQ(ErrorText(task), "完整响应内容校验失败");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ResumableDownloadTest, PackagedSourcesAreFetchedWholeOnly) {
    auto task = Start(0, server.url("/a.bundle"), /*packaged=*/true);
    ExpectDone(task);
    EXPECT_EQ(Ranges(), std::vector<std::string>{""});
}

TEST_F(ResumableDownloadTest, CancellationLeavesAtOnceAndKeepsThePartialData) {
    host::CancellationSource cancel;
    // A whole number of pieces, 327,680 bytes, so the pause falls between two writes and the
    // partial file can reach exactly this size.
    constexpr std::uint64_t kHeld = 5 * 65536;  // the server writes in 64 KiB pieces
    server.PauseAfterBytes(kHeld);
    auto task = Start(3, {}, false, cancel.token());
    // Waiting for the pause alone is not enough: bytes the server has sent may not have been
    // written to disk yet.
    ASSERT_TRUE(host::test::RunFramesUntil(
        [this] { Step(); },
        [&] { return server.isPaused() && fs::exists(object.PartPath) && fs::file_size(object.PartPath) >= kHeld; }));
    cancel.Cancel();
    // The server is still paused, so finishing within two frames shows that the cancellation does
    // not wait for more data.
    Step(2);
    ASSERT_TRUE(task.isCompleted());
    EXPECT_THROW(task.result(), host::OperationCanceledError);
    EXPECT_EQ(fs::file_size(object.PartPath), kHeld);
    EXPECT_TRUE(ResumableDownload::Active->empty());
    // With the server released and more frames stepped, a count still at one shows that no retry
    // was started.
    server.Resume();
    Step(5);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ResumableDownloadTest, AnEngineShutDownMidTransferEndsTheCallAndKeepsItsData) {
    constexpr std::uint64_t kHeld = 5 * 65536;
    server.PauseAfterBytes(kHeld);
    auto task = Start();
    ASSERT_TRUE(host::test::RunFramesUntil(
        [this] { Step(); },
        [&] { return server.isPaused() && fs::exists(object.PartPath) && fs::file_size(object.PartPath) >= kHeld; }));
    const auto before = std::chrono::steady_clock::now();
    ShutDown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "nothing waits for the transfer";
    ASSERT_TRUE(task.isCompleted());
    EXPECT_TRUE(task.isCanceled());
    EXPECT_EQ(fs::file_size(object.PartPath), kHeld);
    EXPECT_FALSE(fs::exists(object.Path));

    // The next engine, as the next start of the game, continues from the partial file.
    server.Resume();
    server.ResetCounters();
    // Step belongs to the fixture's engine, which has been shut down, so the loop below advances
    // this engine by hand.
    host::Engine next(std::make_unique<host::ManualClock>());
    auto& clock = static_cast<host::ManualClock&>(next.clock());
    auto resumed = Start();
    ASSERT_TRUE(host::test::RunFramesUntil(
        [&] {
            clock.Advance(1.0 / 60);
            next.RunFrame();
        },
        [&] { return resumed.isCompleted(); }));
    EXPECT_EQ(resumed.result(), object.Path);
    EXPECT_TRUE(object.Verify(object.Path));
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().range, RangeText(kHeld, kHeld + kChunk - 1));
}

TEST_F(ResumableDownloadTest, ProgressCallbackErrorsAreLoggedAndIgnored) {
    // With no retries allowed, a callback error counted as a failed attempt would make the whole
    // call fail.
    auto task = ResumableDownload::GetAsync(
        server.url("/a.bundle"), object, {}, [](std::int64_t) { throw std::runtime_error("progress broke"); }, 0,
        false);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task.result(), object.Path);
    EXPECT_TRUE(log().Contains(host::LogLevel::Error, "progress broke"));
}

}  // namespace
}  // namespace resident::Game::Downloads

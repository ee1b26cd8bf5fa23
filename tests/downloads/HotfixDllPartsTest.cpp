/*
 * Checks how a main-logic image is put together from two or three parts, and how the parts are
 * loaded. The decode tests call Decode directly: it joins the parts, inflates them when they begin
 * as gzip, and with a record compares them with the recorded digests first. Two of its cases run
 * in a child process to measure peak memory. The loading tests use a Loader whose parts are
 * answered by hand, so they decide the order in which parts arrive, fail or come back empty.
 */
#include "downloads/HotfixDllParts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "DownloadFiles.h"
#include "host/Errors.h"
#include "host/crypto/Bytes.h"
#include "host/crypto/Gzip.h"
#include "host/crypto/Hasher.h"
#include "support/EngineFixture.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

using Bytes = HotfixDllParts::Bytes;

using host::crypto::ToByteVector;

// The last part takes the remainder: 500,000 bytes in three parts give 166,666 twice and then
// 166,668.
std::vector<Bytes> Split(const Bytes& image, int count) {
    std::vector<Bytes> parts;
    std::size_t step = image.size() / static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        auto from = image.begin() + static_cast<std::ptrdiff_t>(step * static_cast<std::size_t>(i));
        auto to = i + 1 == count ? image.end() : from + static_cast<std::ptrdiff_t>(step);
        parts.emplace_back(from, to);
    }
    return parts;
}

// Overwrites the size in the gzip trailer, lowest byte first, and leaves the compressed data and
// the CRC as they are.
void SetIsize(Bytes& gzip, std::uint32_t isize) {
    for (int i = 0; i < 4; ++i)
        gzip[gzip.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(isize >> (8 * i));
}

// Catches InvalidDataError only; an exception of another type escapes and fails the test.
std::string DecodeError(const std::vector<Bytes>& parts) {
    try {
        HotfixDllParts::Decode(parts);
    } catch (const host::InvalidDataError& e) {
        return e.what();
    }
    return "no error";
}

const Bytes kAssembly = ToByteVector(Game::Downloads::test::Content(300'000) + std::string(200'000, 'M'));

TEST(HotfixDecodeTest, JoinsPlainPartsUnchanged) {
    EXPECT_EQ(HotfixDllParts::Decode(Split(kAssembly, 3)), kAssembly);
    // One byte per part, so the start of the image has to be recognised across the boundary
    // between parts.
    EXPECT_EQ(HotfixDllParts::Decode(Split(ToByteVector("MZ"), 2)), ToByteVector("MZ"));
    // A lone 0x1F is not the gzip magic.
    EXPECT_EQ(HotfixDllParts::Decode(std::vector<Bytes>{{0x1F}, {0x00}}), (Bytes{0x1F, 0x00}));
}

TEST(HotfixDecodeTest, InflatesAGzipImageSplitInParts) {
    Bytes gzip = host::crypto::GzipCompress(kAssembly);
    EXPECT_EQ(HotfixDllParts::Decode(Split(gzip, 2)), kAssembly);
    EXPECT_EQ(HotfixDllParts::Decode(Split(gzip, 3)), kAssembly);
}

TEST(HotfixDecodeTest, ReadsOptionalHeaderFields) {
    Bytes gzip = host::crypto::GzipCompress(kAssembly);
    // FEXTRA with two bytes, FNAME "dll", FCOMMENT "c", FHCRC.
    Bytes fields = {2, 0, 'x', 'y', 'd', 'l', 'l', 0, 'c', 0, 0xAB, 0xCD};
    // These flags announce the four fields, which gzip stores in the order extra, name, comment,
    // header checksum.
    gzip[3] = 0x04 | 0x08 | 0x10 | 0x02;
    // The fields go directly behind the ten fixed header bytes. The last two fill the checksum
    // field but are not computed from the header, so decoding has to step over them without
    // comparing.
    gzip.insert(gzip.begin() + 10, fields.begin(), fields.end());
    EXPECT_EQ(HotfixDllParts::Decode(Split(gzip, 3)), kAssembly);
}

TEST(HotfixDecodeTest, RejectsBadImagesWithTheirMessages) {
    const Bytes gzip = host::crypto::GzipCompress(kAssembly);
    const auto size = static_cast<std::uint32_t>(kAssembly.size());
    // Works on a copy, so each case changes just one thing in a valid image.
    auto with = [&](auto change) {
        Bytes copy = gzip;
        change(copy);
        return Split(copy, 3);
    };
    struct Case {
        std::vector<Bytes> parts;
        const char* message;
    };
    // Several cases sit right at a limit. The 17 bytes of the fourth are one short of a ten-byte
    // header plus an eight-byte trailer. The size 0x80000000 is the first that no longer fits a
    // signed 32-bit number. A size one too small meets output beyond the claim, and one too large
    // meets a stream that ends early.
    const Case cases[] = {
        {{ToByteVector("ab")}, "DLL 分片数量必须为 2 或 3"},
        {{ToByteVector("a"), ToByteVector("b"), ToByteVector("c"), ToByteVector("d")}, "DLL 分片数量必须为 2 或 3"},
        {{ToByteVector("ab"), {}}, "DLL 分片不完整"},
        {{{0x1F, 0x8B, 8}, Bytes(14, 0)}, "DLL gzip 文件头不完整"},
        {with([](Bytes& g) { g[2] = 9; }), "DLL gzip 文件头不完整"},
        // A file name that runs into the trailer.
        {{{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'n', 'a', 'm', 'e'}, {'x', 'y', 1, 2, 3, 4, 1, 0, 0, 0}},
         "DLL gzip 文件头不完整"},
        {with([](Bytes& g) { SetIsize(g, 0); }), "DLL gzip 原始长度无效"},
        {with([](Bytes& g) { SetIsize(g, 0x80000000u); }), "DLL gzip 原始长度无效"},
        {with([&](Bytes& g) { SetIsize(g, size - 1); }), "DLL gzip 原始长度不匹配"},
        {with([&](Bytes& g) { SetIsize(g, size + 1); }), "DLL gzip 内容被截断"},
        {with([](Bytes& g) { g.erase(g.begin() + 2000, g.end() - 8); }), "DLL gzip 内容被截断"},
        {with([](Bytes& g) { g[g.size() - 8] ^= 1; }), "DLL gzip data is corrupt (deflate stream or CRC-32)"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeError(c.parts), c.message);
}

// The peak memory of a process in kB ("VmHWM").
long PeakKilobytes() {
    // Linux lists the peak resident memory here; the function returns -1 if the line is missing.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// The defaults mean that the child delivered no report; the callers notice this by the negative
// growth.
struct ChildDecode {
    std::string error;
    long peakGrowthKb = -1;
};

// Decodes in a child process whose peak memory is reset first, so the peak
// the child reports is what decoding took.
ChildDecode DecodeInChild(const std::vector<Bytes>& parts, const HotfixDllParts::Record* record) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    // The child starts with a copy of the parent's memory, so it can read the parts without having
    // them sent.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // Writing 5 here makes Linux reset the peak to the current usage. Without it an earlier,
        // higher peak of the test process would hide what decoding takes.
        std::ofstream("/proc/self/clear_refs") << "5";
        // Read after the reset, so the difference taken later covers the decoding alone.
        const long before = PeakKilobytes();
        std::string error = "no error";
        try {
            HotfixDllParts::Decode(parts, record);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The growth comes first and ends at the newline; the rest is the message.
        const std::string report = std::to_string(PeakKilobytes() - before) + "\n" + error;
        [[maybe_unused]] auto written = write(pipeFds[1], report.data(), report.size());
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // which would repeat the parent's output.
        _exit(0);
    }
    // The parent has to close its own writing end, or the loop below would wait forever for the
    // end of the data.
    close(pipeFds[1]);
    std::string report;
    char buffer[256];
    // A read may return only part of the report, so the loop collects until the child has closed
    // its end.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting only after the pipe is drained keeps a child with a long report from blocking on a
    // full pipe while the parent waits for it.
    waitpid(child, &status, 0);
    const auto newline = report.find('\n');
    // A child that died before reporting leaves no newline, and the defaults are returned.
    if (newline == std::string::npos) return {};
    return {report.substr(newline + 1), std::stol(report.substr(0, newline))};
}

// A trailer that claims nearly 2 GB is refused without the memory for it:
// without a record the output only grows with what the stream yields, and
// with one the parts fail their digests before anything is inflated.
TEST(HotfixDecodeTest, ForgedSizeIsRefusedWithoutAllocatingForIt) {
    // 64 MiB leaves room for the 500,000-byte image but is far below the claimed 2,000,000,000
    // bytes.
    constexpr long kLimitKb = 64 * 1024;
    Bytes gzip = host::crypto::GzipCompress(kAssembly);
    // Still below 2^31, so the range check on the size lets it through and the refusal has to come
    // later.
    SetIsize(gzip, 2'000'000'000u);
    const auto parts = Split(gzip, 3);

    const ChildDecode unsigned_ = DecodeInChild(parts, nullptr);
    EXPECT_EQ(unsigned_.error, "DLL gzip 内容被截断");
    // Rules out the -1 of a child that did not report, which would otherwise pass the upper limit.
    EXPECT_GE(unsigned_.peakGrowthKb, 0);
    EXPECT_LT(unsigned_.peakGrowthKb, kLimitKb);

    HotfixDllParts::Record record;
    record.imageSize = kAssembly.size();
    // The record describes the unaltered image. The altered size sits in the last four bytes, so
    // parts 0 and 1 still match and part 2, counted from zero, is the one refused.
    for (const auto& part : Split(host::crypto::GzipCompress(kAssembly), 3))
        record.parts.push_back({part.size(), host::crypto::Sha256Hex(part)});
    const ChildDecode signed_ = DecodeInChild(parts, &record);
    EXPECT_EQ(signed_.error, "main-logic part 2 does not match the digest of the signed record");
    EXPECT_GE(signed_.peakGrowthKb, 0);
    EXPECT_LT(signed_.peakGrowthKb, kLimitKb);
    std::printf("peak growth while refusing a forged 2 GB size: %ld kB unsigned, %ld kB signed\n",
                unsigned_.peakGrowthKb, signed_.peakGrowthKb);
}

TEST(HotfixDecodeTest, RecordedImagesDecodeOnlyWhenEveryPartMatches) {
    const Bytes gzip = host::crypto::GzipCompress(kAssembly);
    const auto parts = Split(gzip, 3);
    HotfixDllParts::Record record;
    record.imageSize = kAssembly.size();
    for (const auto& part : parts) record.parts.push_back({part.size(), host::crypto::Sha256Hex(part)});
    EXPECT_EQ(HotfixDllParts::Decode(parts, &record), kAssembly);

    auto error = [&](const std::vector<Bytes>& given, const HotfixDllParts::Record& r) -> std::string {
        try {
            HotfixDllParts::Decode(given, &r);
        } catch (const host::InvalidDataError& e) {
            return e.what();
        }
        return "no error";
    };
    // The parts still match their digests here, so only the comparison of the recorded size with
    // the trailer can fail.
    HotfixDllParts::Record wrongSize = record;
    wrongSize.imageSize += 1;
    HotfixDllParts::Record plain = record;
    plain.compressed = false;
    EXPECT_EQ(error({parts[0], parts[1]}, record), "main-logic parts: 2 arrived, the signed record lists 3");
    EXPECT_NE(error(parts, wrongSize).find("the gzip trailer claims"), std::string::npos);
    // The parts of the uncompressed image are not the recorded ones, so the first is refused. Only
    // the 18 characters up to the part number are compared, which leaves the reason open.
    EXPECT_EQ(error(Split(kAssembly, 3), plain).substr(0, 18), "main-logic part 0 ");
}

// A part loader whose answers the test controls.
class Loader {
public:
    // sources_ takes its size from parts_, so parts_ has to be declared before it.
    explicit Loader(int count) : parts_(Split(kAssembly, count)), sources_(parts_.size()) {}
    // The returned function holds a pointer to this Loader, which therefore has to outlive the
    // load.
    HotfixDllParts::PartLoader fn() {
        return [this](std::int32_t i) {
            calls.push_back(i);
            // Each request gets a new, unanswered source, so a part that failed once can be given
            // on the next attempt. An answer has to follow the request, because a source filled
            // earlier is replaced here.
            sources_[static_cast<std::size_t>(i)] = {};
            return sources_[static_cast<std::size_t>(i)].task();
        };
    }
    void Give(int i) { sources_[static_cast<std::size_t>(i)].TrySetResult(parts_[static_cast<std::size_t>(i)]); }
    // The task itself succeeds; it is up to the load to treat the empty bytes as a failure.
    void GiveEmpty(int i) { sources_[static_cast<std::size_t>(i)].TrySetResult(Bytes{}); }
    void Fail(int i) {
        sources_[static_cast<std::size_t>(i)].TrySetException(std::make_exception_ptr(host::IoError("part failed")));
    }
    std::vector<int> calls;

private:
    std::vector<Bytes> parts_;
    std::vector<host::TaskCompletionSource<Bytes>> sources_;
};

// Returns a text even for success, so a load that wrongly succeeds shows up as a plain mismatch in
// the comparison.
template <class T>
std::string ErrorOf(const host::Task<T>& task) {
    try {
        task.result();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class HotfixDllPartsTest : public host::test::EngineFixture {};

TEST_F(HotfixDllPartsTest, KeepsArrivedPartsAcrossAFailedAttempt) {
    HotfixDllParts parts(3);
    Loader loader(3);
    auto first = parts.LoadAsync(loader.fn(), nullptr);
    // The parts are requested together and in order, before the first has arrived.
    EXPECT_EQ(loader.calls, (std::vector<int>{0, 1, 2}));
    loader.Give(0);
    loader.Fail(1);
    // A failed part does not end the load while another is pending; part 2 can still arrive and be
    // kept.
    EXPECT_FALSE(first.isCompleted());
    loader.Give(2);
    ASSERT_TRUE(first.isCompleted());
    EXPECT_EQ(ErrorOf(first), "part failed");

    loader.calls.clear();
    auto second = parts.LoadAsync(loader.fn(), nullptr);
    // Parts 0 and 2 are held from the first attempt, so only the failed one is requested again.
    EXPECT_EQ(loader.calls, std::vector<int>{1});
    loader.Give(1);
    ASSERT_TRUE(second.isCompleted());
    EXPECT_EQ(second.result(), kAssembly);
}

TEST_F(HotfixDllPartsTest, ARefusedImageReloadsEveryPart) {
    HotfixDllParts parts(2);
    Loader loader(2);
    int validations = 0;
    // The validator gets the decoded image, not the parts, and refuses it by throwing; its
    // exception becomes the error of the load.
    auto refuse = [&](const Bytes& image) {
        ++validations;
        EXPECT_EQ(image, kAssembly);
        throw host::InvalidDataError("bad signature");
    };
    auto first = parts.LoadAsync(loader.fn(), refuse);
    loader.Give(0);
    loader.Give(1);
    EXPECT_EQ(ErrorOf(first), "bad signature");
    EXPECT_EQ(validations, 1);

    loader.calls.clear();
    auto second = parts.LoadAsync(loader.fn(), nullptr);
    // A refusal of the whole image does not tell which part was bad, so none is kept.
    EXPECT_EQ(loader.calls, (std::vector<int>{0, 1}));
}

TEST_F(HotfixDllPartsTest, AnEmptyPartFailsWithItsIndex) {
    HotfixDllParts parts(2);
    Loader loader(2);
    auto task = parts.LoadAsync(loader.fn(), nullptr);
    loader.Give(0);
    loader.GiveEmpty(1);
    EXPECT_EQ(ErrorOf(task), "DLL 分片 1 为空");
    // The type matters as well as the text: an empty part counts as invalid data, not as a failed
    // transfer.
    EXPECT_THROW(task.result(), host::InvalidDataError);
}

TEST_F(HotfixDllPartsTest, ConcurrentCallersShareOneLoad) {
    HotfixDllParts parts(2);
    Loader loader(2), unused(2);
    auto first = parts.LoadAsync(loader.fn(), nullptr);
    // The first load is still pending, so this call joins it; neither its loader nor its validator
    // is called.
    auto second = parts.LoadAsync(unused.fn(), [](const Bytes&) { FAIL() << "the second validate is not used"; });
    EXPECT_TRUE(unused.calls.empty());
    loader.Give(0);
    loader.Give(1);
    EXPECT_EQ(first.result(), kAssembly);
    EXPECT_EQ(second.result(), kAssembly);

    // The earlier load has finished, so this one requests the parts again. Otherwise Fail would
    // hit a source that is already answered and have no effect.
    auto third = parts.LoadAsync(loader.fn(), nullptr);
    auto fourth = parts.LoadAsync(loader.fn(), nullptr);
    loader.Fail(0);
    loader.Give(1);
    EXPECT_EQ(ErrorOf(third), "part failed");
    // Callers that share a load share its failure too.
    EXPECT_EQ(ErrorOf(fourth), "part failed");
}

TEST_F(HotfixDllPartsTest, CountMustBeTwoOrThree) {
    // The constructor refuses the nearest counts on either side of two and three, before any part
    // is requested.
    EXPECT_THROW(HotfixDllParts(1), host::ArgumentError);
    EXPECT_THROW(HotfixDllParts(4), host::ArgumentError);
    EXPECT_EQ(HotfixDllParts(3).Count(), 3);
}

}  // namespace
}  // namespace resident::Kestrel::Utility::Tools

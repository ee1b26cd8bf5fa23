/*
 * Checks gzip compression and three ways back: a streaming inflater that takes input in pieces, an
 * inflate into a caller's buffer, and one that demands an exact content size. The fixture
 * compresses one sample of 300,000 bytes, and the tests damage copies of it at known offsets: a
 * 10-byte header, the deflate data, then a trailer of CRC-32 and stored length, four bytes each.
 * The streaming side reports a state and an error text, the other two an error code that tells the
 * kinds of damage apart.
 */
#include "host/crypto/Gzip.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "host/crypto/GzipInflater.h"

namespace resident {

namespace {

using namespace host::crypto;

// Text-like data (compressible) with enough noise to need several blocks.
ByteVector SampleData(std::size_t size) {
    // The fixed seed gives the same bytes in every run, so offsets into the compressed data keep
    // their meaning.
    std::mt19937 random(1234);
    ByteVector data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // In each run of 97 bytes, 60 are letters and 37 are noise. The noise hardly compresses,
        // which keeps the gzip data far longer than the 2000 bytes a later case cuts at.
        data[i] = static_cast<std::uint8_t>(i % 97 < 60 ? 'a' + (i % 26) : random() & 0xFF);
    }
    return data;
}

// Feeds in fixed-size pieces and collects the output.
struct StreamResult {
    InflateState state;
    ByteVector output;
    std::string error;
};

// Feeds the whole input even after a failure and takes the state from Finish alone, so an earlier
// failure must still show there. pieceSize must not be zero, or the loop never advances.
StreamResult InflateInPieces(ByteSpan gzip, std::size_t pieceSize) {
    StreamResult result{InflateState::NeedInput, {}, {}};
    GzipInflater inflater(
        [&](ByteSpan piece) { result.output.insert(result.output.end(), piece.begin(), piece.end()); });
    for (std::size_t offset = 0; offset < gzip.size(); offset += pieceSize) {
        inflater.Feed(gzip.subspan(offset, std::min(pieceSize, gzip.size() - offset)));
    }
    // Only Finish knows that no more input will come; until then, truncated data looks like data
    // still on its way.
    result.state = inflater.Finish();
    result.error = inflater.error();
    return result;
}

class GzipTest : public testing::Test {
protected:
    const ByteVector data_ = SampleData(300'000);
    // Built from data_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    const ByteVector gzip_ = GzipCompress(data_, 6);
};

TEST_F(GzipTest, CompressesToAStandardMember) {
    // 18 bytes are the least a gzip member needs: 10 of header and 8 of trailer.
    ASSERT_GE(gzip_.size(), 18u);
    EXPECT_EQ(gzip_[0], 0x1F);
    EXPECT_EQ(gzip_[1], 0x8B);
    EXPECT_EQ(gzip_[2], 8);  // deflate
    EXPECT_LT(gzip_.size(), data_.size());
    EXPECT_EQ(GzipStoredSize(gzip_), data_.size());
    EXPECT_EQ(GzipDecompress(gzip_), data_);

    EXPECT_EQ(GzipDecompress(GzipCompress({}, 9)), ByteVector{});
    EXPECT_EQ(GzipDecompress(GzipCompress(data_, 0)), data_);
    EXPECT_GT(GzipCompress(data_, 0).size(), data_.size());  // level 0 stores
    EXPECT_THROW(GzipCompress(data_, 10), std::invalid_argument);
    EXPECT_THROW(GzipCompress(data_, -2), std::invalid_argument);
}

TEST_F(GzipTest, StreamingInflaterAcceptsAnyChunking) {
    // Pieces of one byte split the header, the deflate blocks and the trailer at every possible
    // place; the last size passes everything in one call.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, gzip_.size()}) {
        const StreamResult result = InflateInPieces(gzip_, piece);
        EXPECT_EQ(result.state, InflateState::Finished) << piece << ": " << result.error;
        EXPECT_EQ(result.output, data_) << piece;
    }
}

TEST_F(GzipTest, StreamingInflaterRejectsTruncatedCorruptAndTrailingData) {
    // Truncated inside the deflate data and inside the 8-byte trailer.
    for (const std::size_t keep : {gzip_.size() / 2, gzip_.size() - 3}) {
        const StreamResult result = InflateInPieces(ByteSpan(gzip_).first(keep), 1000);
        EXPECT_EQ(result.state, InflateState::Failed) << keep;
        EXPECT_NE(result.error.find("truncated"), std::string::npos) << result.error;
    }

    ByteVector badCrc = gzip_;
    badCrc[badCrc.size() - 6] ^= 0x01;  // inside the CRC-32 of the trailer
    EXPECT_EQ(InflateInPieces(badCrc, 1000).state, InflateState::Failed);

    ByteVector badHeader = gzip_;
    badHeader[0] = 0x78;  // a zlib header is not gzip
    EXPECT_EQ(InflateInPieces(badHeader, 1000).state, InflateState::Failed);

    ByteVector trailing = gzip_;
    trailing.push_back(0);
    EXPECT_EQ(InflateInPieces(trailing, 1000).state, InflateState::Failed);

    GzipInflater empty([](ByteSpan) {});
    EXPECT_EQ(empty.Finish(), InflateState::Failed);
}

TEST_F(GzipTest, StreamingInflaterReportsProgressAndResets) {
    std::size_t produced = 0;
    GzipInflater inflater([&](ByteSpan piece) { produced += piece.size(); });
    EXPECT_EQ(inflater.Feed(ByteSpan(gzip_).first(100)), InflateState::NeedInput);
    EXPECT_EQ(inflater.Feed(ByteSpan(gzip_).subspan(100)), InflateState::Finished);
    EXPECT_EQ(inflater.bytesIn(), gzip_.size());
    EXPECT_EQ(inflater.bytesOut(), data_.size());
    EXPECT_EQ(produced, data_.size());
    // Input after the end is an error and leaves the inflater failed, so the Reset below has to
    // recover from that state as well.
    EXPECT_EQ(inflater.Feed(ByteSpan(gzip_).first(1)), InflateState::Failed);  // after the end

    inflater.Reset();
    // Reset clears the inflater's own state but not this counter, which belongs to the test's
    // callback.
    produced = 0;
    EXPECT_EQ(inflater.Feed(gzip_), InflateState::Finished);
    EXPECT_EQ(produced, data_.size());
}

TEST_F(GzipTest, LibdeflateInflatesIntoCallerBuffers) {
    ByteVector exact(data_.size());
    const GzipInflateResult result = GzipInflateInto(gzip_, exact);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.size, data_.size());
    EXPECT_EQ(exact, data_);

    ByteVector roomy(data_.size() + 100);
    // A larger buffer is fine: the size returned is that of the content, not of the buffer.
    EXPECT_EQ(GzipInflateInto(gzip_, roomy).size, data_.size());

    ByteVector small(data_.size() - 1);
    EXPECT_EQ(GzipInflateInto(gzip_, small).error, GzipError::InsufficientSpace);

    EXPECT_EQ(GzipInflateInto(ByteSpan(gzip_).first(gzip_.size() / 2), exact).error, GzipError::Truncated);
    // A cut inside the trailer counts as truncated, not as a wrong checksum, although all the
    // deflate data is there.
    EXPECT_EQ(GzipInflateInto(ByteSpan(gzip_).first(gzip_.size() - 3), exact).error, GzipError::Truncated);
    ByteVector badCrc = gzip_;
    badCrc[badCrc.size() - 6] ^= 0x01;
    EXPECT_EQ(GzipInflateInto(badCrc, exact).error, GzipError::Corrupt);
    ByteVector trailing = gzip_;
    trailing.push_back(0);
    EXPECT_EQ(GzipInflateInto(trailing, exact).error, GzipError::TrailingData);
    EXPECT_EQ(GzipInflateInto({}, exact).error, GzipError::BadHeader);
    ByteVector reservedFlag = gzip_;
    // Byte 3 holds the header flags. Bit 5 is reserved by the gzip format, so a reader must refuse
    // it.
    reservedFlag[3] = 0x20;
    EXPECT_EQ(GzipInflateInto(reservedFlag, exact).error, GzipError::BadHeader);
    ByteVector brokenStream = gzip_;
    brokenStream[10] = 0xFF;  // block type 3 does not exist
    EXPECT_EQ(GzipInflateInto(brokenStream, exact).error, GzipError::Corrupt);
}

// A caller that knows the size passes it in, and a mismatch either way is an error: one byte too
// few is InsufficientSpace, one too many is Truncated, although the gzip data itself is whole.
TEST_F(GzipTest, ExactInflateTellsEveryWayTheContentCanMissItsSize) {
    const GzipExactResult whole = GzipInflateExact(gzip_, data_.size());
    EXPECT_EQ(whole.error, GzipError::None);
    EXPECT_EQ(whole.content, data_);

    // Changes a copy, so each case starts from the intact data and carries exactly one fault.
    auto with = [this](auto change) {
        ByteVector copy = gzip_;
        change(copy);
        return copy;
    };
    struct Case {
        const char* name;
        ByteVector gzip;
        std::size_t size;
        GzipError error;
    };
    // The cut case keeps the last 8 bytes, so its trailer still reads well and the deflate data
    // itself must run out. In the name case the flags announce a file name, but the first zero
    // byte after it lies inside the trailer, so the search for its end must stop before that. Its
    // stored length of 1 matches the size asked for, which leaves the name as the reason for
    // refusal.
    const Case cases[] = {
        {"content one byte longer", gzip_, data_.size() - 1, GzipError::InsufficientSpace},
        {"content one byte shorter", gzip_, data_.size() + 1, GzipError::Truncated},
        {"deflate data cut", with([](ByteVector& g) { g.erase(g.begin() + 2000, g.end() - 8); }), data_.size(),
         GzipError::Truncated},
        {"CRC-32", with([](ByteVector& g) { g[g.size() - 8] ^= 1; }), data_.size(), GzipError::Corrupt},
        {"stored length", with([](ByteVector& g) { g[g.size() - 1] ^= 1; }), data_.size(), GzipError::Corrupt},
        {"broken block", with([](ByteVector& g) { g[10] = 0xFF; }), data_.size(), GzipError::Corrupt},
        {"not deflate", with([](ByteVector& g) { g[2] = 9; }), data_.size(), GzipError::BadHeader},
        {"name into the trailer",
         ByteVector{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'n', 'a', 'm', 'e', 1, 2, 3, 4, 1, 0, 0, 0}, 1,
         GzipError::BadHeader},
        {"too short", ByteVector(gzip_.begin(), gzip_.begin() + 17), data_.size(), GzipError::BadHeader},
    };
    for (const Case& c : cases) {
        const GzipExactResult result = GzipInflateExact(c.gzip, c.size);
        EXPECT_EQ(result.error, c.error) << c.name;
        // A failed inflate hands back no partial content, even where much of it was already
        // decoded, as with a wrong CRC-32.
        EXPECT_TRUE(result.content.empty()) << c.name;
    }

    // A header that cannot be read is refused before the content is allocated.
    EXPECT_EQ(GzipInflateExact(with([](ByteVector& g) { g[3] = 0x20; }), std::size_t{1} << 62).error,
              GzipError::BadHeader);
}

}  // namespace

}  // namespace resident

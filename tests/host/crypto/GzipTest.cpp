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
    std::mt19937 random(1234);
    ByteVector data(size);
    for (std::size_t i = 0; i < size; ++i) {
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

StreamResult InflateInPieces(ByteSpan gzip, std::size_t pieceSize) {
    StreamResult result{InflateState::NeedInput, {}, {}};
    GzipInflater inflater([&](ByteSpan piece) {
        result.output.insert(result.output.end(), piece.begin(), piece.end());
    });
    for (std::size_t offset = 0; offset < gzip.size(); offset += pieceSize) {
        inflater.Feed(gzip.subspan(offset, std::min(pieceSize, gzip.size() - offset)));
    }
    result.state = inflater.Finish();
    result.error = inflater.error();
    return result;
}

class GzipTest : public testing::Test {
protected:
    const ByteVector data_ = SampleData(300'000);
    const ByteVector gzip_ = GzipCompress(data_, 6);
};

TEST_F(GzipTest, CompressesToAStandardMember) {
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
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, gzip_.size()}) {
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
    EXPECT_EQ(inflater.Feed(ByteSpan(gzip_).first(1)), InflateState::Failed);  // after the end

    inflater.Reset();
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
    EXPECT_EQ(GzipInflateInto(gzip_, roomy).size, data_.size());

    ByteVector small(data_.size() - 1);
    EXPECT_EQ(GzipInflateInto(gzip_, small).error, GzipError::InsufficientSpace);

    EXPECT_EQ(GzipInflateInto(ByteSpan(gzip_).first(gzip_.size() / 2), exact).error,
              GzipError::BadData);
    EXPECT_EQ(GzipInflateInto(ByteSpan(gzip_).first(gzip_.size() - 3), exact).error,
              GzipError::BadData);
    ByteVector badCrc = gzip_;
    badCrc[badCrc.size() - 6] ^= 0x01;
    EXPECT_EQ(GzipInflateInto(badCrc, exact).error, GzipError::BadData);
    ByteVector trailing = gzip_;
    trailing.push_back(0);
    EXPECT_EQ(GzipInflateInto(trailing, exact).error, GzipError::TrailingData);
    EXPECT_EQ(GzipInflateInto({}, exact).error, GzipError::BadData);
}

}  // namespace

}  // namespace resident

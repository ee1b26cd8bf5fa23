#include "host/crypto/Gzip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/Errors.h"
#include "host/crypto/GzipInflater.h"

namespace resident::host::crypto {
namespace {

constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;  // zlib's default
constexpr std::size_t kHeaderAndTrailerSize = 18;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

struct DeflateStream {
    z_stream z{};
    explicit DeflateStream(int level) {
        if (deflateInit2(&z, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw Error("deflateInit2 failed");
        }
    }
    ~DeflateStream() { deflateEnd(&z); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
};

// Inflates with zlib, discarding the output, to learn whether the member is
// whole and valid. Only used to classify an error, so speed does not matter.
bool IsCompleteMember(ByteSpan gzip) {
    GzipInflater inflater([](ByteSpan) {});
    inflater.Feed(gzip);
    return inflater.Finish() == InflateState::Finished;
}

}  // namespace

ByteVector GzipCompress(ByteSpan data, int level) {
    if (level < -1 || level > 9) {
        throw std::invalid_argument("gzip level must be -1 or 0..9, got " + std::to_string(level));
    }
    DeflateStream stream(level);
    z_stream& z = stream.z;
    ByteVector output(deflateBound(&z, static_cast<uLong>(data.size())));
    std::size_t written = 0;
    std::size_t offset = 0;
    int result = Z_OK;
    // deflateBound covers the whole input in one go, but avail_in is 32-bit,
    // so inputs past 4 GiB are fed in pieces and the buffer grows on demand.
    do {
        const auto piece =
            std::min<std::size_t>(data.size() - offset, std::numeric_limits<uInt>::max());
        z.next_in = const_cast<Bytef*>(data.data() + offset);
        z.avail_in = static_cast<uInt>(piece);
        const int flush = offset + piece == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (written == output.size()) output.resize(output.size() * 2 + 64);
            const auto room =
                std::min<std::size_t>(output.size() - written, std::numeric_limits<uInt>::max());
            z.next_out = output.data() + written;
            z.avail_out = static_cast<uInt>(room);
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR) throw Error("deflate failed");
            written += room - z.avail_out;
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        offset += piece;
    } while (offset < data.size());
    output.resize(written);
    return output;
}

GzipInflateResult GzipInflateInto(ByteSpan gzip, std::span<std::uint8_t> output) {
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) throw Error("libdeflate_alloc_decompressor failed");
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_gzip_decompress_ex(decompressor.get(), gzip.data(), gzip.size(), output.data(),
                                      output.size(), &consumed, &produced);
    switch (result) {
        case LIBDEFLATE_SUCCESS:
            if (consumed != gzip.size()) return {GzipError::TrailingData, 0};
            return {GzipError::None, produced};
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            // libdeflate stops as soon as the buffer is full, and a truncated
            // member can look like that too (it reads zeros past the end).
            // Only a member that really inflates completely is too big.
            return {IsCompleteMember(gzip) ? GzipError::InsufficientSpace : GzipError::BadData, 0};
        default:
            return {GzipError::BadData, 0};
    }
}

std::optional<std::uint32_t> GzipStoredSize(ByteSpan gzip) {
    if (gzip.size() < kHeaderAndTrailerSize || gzip[0] != 0x1F || gzip[1] != 0x8B)
        return std::nullopt;
    const auto tail = gzip.last(4);
    return static_cast<std::uint32_t>(tail[0]) | static_cast<std::uint32_t>(tail[1]) << 8 |
           static_cast<std::uint32_t>(tail[2]) << 16 | static_cast<std::uint32_t>(tail[3]) << 24;
}

std::optional<ByteVector> GzipDecompress(ByteSpan gzip) {
    ByteVector output;
    GzipInflater inflater(
        [&output](ByteSpan piece) { output.insert(output.end(), piece.begin(), piece.end()); });
    inflater.Feed(gzip);
    if (inflater.Finish() != InflateState::Finished) return std::nullopt;
    return output;
}

}  // namespace resident::host::crypto

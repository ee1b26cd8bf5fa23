#include "host/crypto/Gzip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/Errors.h"
#include "host/crypto/GzipInflater.h"

namespace resident::host::crypto {
namespace {

constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;  // zlib's default
constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kTrailerSize = 8;
constexpr std::size_t kHeaderAndTrailerSize = kHeaderSize + kTrailerSize;
constexpr std::uint8_t kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;
constexpr std::uint8_t kReservedFlags = 0xE0;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

struct DeflateStream {
    z_stream z{};
    explicit DeflateStream(int level) {
        if (deflateInit2(&z, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw Error("deflateInit2 failed");
        }
    }
    ~DeflateStream() { deflateEnd(&z); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
};

using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;

Decompressor MakeDecompressor() {
    Decompressor decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) throw Error("libdeflate_alloc_decompressor failed");
    return decompressor;
}

std::uint32_t ReadUInt32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Offset of the deflate data after the member header (RFC 1952, 2.3.1), when
// the header is whole and ends by `limit`. The header CRC is skipped, not
// checked, as libdeflate does.
std::optional<std::size_t> DeflateStart(ByteSpan gzip, std::size_t limit) {
    if (gzip.size() < kHeaderSize || gzip[0] != 0x1F || gzip[1] != 0x8B || gzip[2] != 8) return std::nullopt;
    const std::uint8_t flags = gzip[3];
    if (flags & kReservedFlags) return std::nullopt;
    std::size_t at = kHeaderSize;
    if (flags & kFlagExtra) {
        if (at + 2 > limit) return std::nullopt;
        at += 2 + (static_cast<std::size_t>(gzip[at]) | static_cast<std::size_t>(gzip[at + 1]) << 8);
    }
    for (std::uint8_t text : {kFlagName, kFlagComment}) {
        if (!(flags & text)) continue;
        while (at < limit && gzip[at] != 0) ++at;
        ++at;
    }
    if (flags & kFlagHeaderCrc) at += 2;
    if (at > limit) return std::nullopt;
    return at;
}

// Why libdeflate refused a member, asked of zlib, which reads no further than
// the input and tells a cut stream from a broken one. Only used to classify
// an error, so speed does not matter.
GzipError ClassifyFailure(ByteSpan gzip, libdeflate_result result) {
    if (!DeflateStart(gzip, gzip.size())) return GzipError::BadHeader;
    GzipInflater inflater([](ByteSpan) {});
    switch (inflater.Feed(gzip)) {
        case InflateState::NeedInput:
            return GzipError::Truncated;
        case InflateState::Failed:
            return GzipError::Corrupt;
        case InflateState::Finished:
            break;
    }
    // libdeflate stops as soon as the buffer is full; the member is whole, so
    // that is the only refusal left.
    return result == LIBDEFLATE_INSUFFICIENT_SPACE ? GzipError::InsufficientSpace : GzipError::Corrupt;
}

bool IsZlibFailure(int result) {
    return result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT;
}

// zlib counts in 32 bits; longer buffers are handed over in pieces.
void Refill(z_stream& z, const std::uint8_t* inEnd, const std::uint8_t* outEnd) {
    constexpr std::size_t kMax = std::numeric_limits<uInt>::max();
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(static_cast<std::size_t>(inEnd - z.next_in), kMax));
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(static_cast<std::size_t>(outEnd - z.next_out), kMax));
}

// The careful path of GzipInflateExact, taken only when libdeflate did not end
// exactly at the buffer's end: inflates into the same buffer and then looks
// for one byte more, so that a short stream, a long stream and corrupt data
// are told apart.
GzipError InflateExactlyWithZlib(ByteSpan deflate, std::span<std::uint8_t> output) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw Error("inflateInit2 failed");
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    const std::uint8_t* inEnd = deflate.data() + deflate.size();
    const std::uint8_t* outEnd = output.data() + output.size();
    z.next_in = const_cast<Bytef*>(deflate.data());
    z.next_out = output.data();
    int result = Z_OK;
    while (z.next_out != outEnd && result == Z_OK) {
        Refill(z, inEnd, outEnd);
        result = inflate(&z, Z_NO_FLUSH);
    }
    if (IsZlibFailure(result)) return GzipError::Corrupt;
    if (z.next_out != outEnd) return GzipError::Truncated;
    if (result == Z_STREAM_END) return GzipError::None;
    std::uint8_t extra = 0;
    z.next_out = &extra;
    Refill(z, inEnd, &extra + 1);
    result = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) return GzipError::InsufficientSpace;
    if (IsZlibFailure(result)) return GzipError::Corrupt;
    return GzipError::None;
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
        const auto piece = std::min<std::size_t>(data.size() - offset, std::numeric_limits<uInt>::max());
        z.next_in = const_cast<Bytef*>(data.data() + offset);
        z.avail_in = static_cast<uInt>(piece);
        const int flush = offset + piece == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (written == output.size()) output.resize(output.size() * 2 + 64);
            const auto room = std::min<std::size_t>(output.size() - written, std::numeric_limits<uInt>::max());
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
    const Decompressor decompressor = MakeDecompressor();
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(decompressor.get(), gzip.data(), gzip.size(),
                                                                   output.data(), output.size(), &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS) return {ClassifyFailure(gzip, result), 0};
    if (consumed != gzip.size()) return {GzipError::TrailingData, 0};
    return {GzipError::None, produced};
}

GzipExactResult GzipInflateExact(ByteSpan gzip, std::size_t size) {
    if (gzip.size() < kHeaderAndTrailerSize) return {GzipError::BadHeader, {}};
    const std::size_t limit = gzip.size() - kTrailerSize;
    const std::optional<std::size_t> start = DeflateStart(gzip, limit);
    if (!start) return {GzipError::BadHeader, {}};
    const ByteSpan deflate = gzip.subspan(*start, limit - *start);

    ByteVector content(size);
    const Decompressor decompressor = MakeDecompressor();
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor.get(), deflate.data(), deflate.size(),
                                                                   content.data(), content.size(), &produced);
    if (result != LIBDEFLATE_SUCCESS || produced != content.size()) {
        if (GzipError error = InflateExactlyWithZlib(deflate, content); error != GzipError::None) return {error, {}};
    }
    const std::uint32_t crc = ReadUInt32(gzip.data() + limit);
    const std::uint32_t isize = ReadUInt32(gzip.data() + limit + 4);
    if (libdeflate_crc32(0, content.data(), content.size()) != crc || isize != static_cast<std::uint32_t>(size))
        return {GzipError::Corrupt, {}};
    return {GzipError::None, std::move(content)};
}

std::optional<std::uint32_t> GzipStoredSize(ByteSpan gzip) {
    if (gzip.size() < kHeaderAndTrailerSize || gzip[0] != 0x1F || gzip[1] != 0x8B) return std::nullopt;
    return ReadUInt32(gzip.data() + gzip.size() - 4);
}

std::optional<ByteVector> GzipDecompress(ByteSpan gzip) {
    ByteVector output;
    GzipInflater inflater([&output](ByteSpan piece) { output.insert(output.end(), piece.begin(), piece.end()); });
    inflater.Feed(gzip);
    if (inflater.Finish() != InflateState::Finished) return std::nullopt;
    return output;
}

}  // namespace resident::host::crypto

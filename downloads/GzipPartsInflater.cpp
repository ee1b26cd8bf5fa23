/*
 * Inflates a gzip member spread over several buffers and holds it to an exact output size and the
 * trailer's CRC-32. Both entry points read the parts through Sequence and let DeflateStart find
 * the compressed data. InflateWhole gathers that data for libdeflate and falls back to Inflate
 * when it gets no decompressor or an error other than lack of space. Inflate feeds zlib part by
 * part through a fixed buffer. A failure can leave bytes in `out`, so its content counts only
 * after Done.
 */
#include "downloads/GzipPartsInflater.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace resident::Kestrel::Utility::Tools {

namespace {

using Bytes = GzipPartsInflater::Bytes;
using Outcome = GzipPartsInflater::Outcome;

constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kReservedFlags = 0xE0;
constexpr std::size_t kTrailer = 8;

// The parts read as one sequence of bytes.
class Sequence {
public:
    // Only a view of the parts is kept, so they must outlive this object and keep their sizes,
    // which are summed once here.
    explicit Sequence(std::span<const Bytes> parts) : parts_(parts) {
        for (const auto& part : parts) size_ += part.size();
    }
    std::size_t size() const { return size_; }
    // Walks the parts on every call, which suits the few header and trailer bytes; bulk data goes
    // through Pieces. With parts of 10 and 20 bytes, offset 12 is byte 2 of the second part, and
    // an offset past the end reads as 0.
    std::uint8_t At(std::size_t offset) const {
        for (const auto& part : parts_) {
            if (offset < part.size()) return part[offset];
            offset -= part.size();
        }
        return 0;
    }
    std::uint32_t Le32(std::size_t offset) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(At(offset + i)) << (8 * i);
        return value;
    }
    // Calls `take(span)` for each piece of [begin, end) in order; stops when it returns false.
    template <class Take>
    void Pieces(std::size_t begin, std::size_t end, Take take) const {
        std::size_t base = 0;
        for (const auto& part : parts_) {
            // The range is clipped to each part. For parts of 10 and 20 bytes, [4, 15) gives 6
            // bytes of the first and 5 of the second; empty parts are passed over.
            const std::size_t from = std::max(begin, base);
            const std::size_t to = std::min(end, base + part.size());
            if (from < to && !take(std::span<const std::uint8_t>(part.data() + (from - base), to - from))) return;
            base += part.size();
        }
    }

private:
    std::span<const Bytes> parts_;
    std::size_t size_ = 0;
};

// Where the deflate data starts, or 0 when the header does not fit before the trailer.
std::size_t DeflateStart(const Sequence& data) {
    // Needs at least kTrailer bytes, or the subtraction wraps; both callers turn away 17 bytes or
    // fewer first.
    const std::size_t end = data.size() - kTrailer;
    const std::uint8_t flags = data.At(3);
    if (flags & kReservedFlags) return 0;
    std::size_t at = 10;
    if (flags & kFlagExtra) {
        if (at + 2 > end) return 0;
        // Skips the two length bytes and the field they measure: a stored length of 5 moves `at`
        // from 10 to 17. The result may lie past `end`, which the last check catches.
        at += 2 + (data.At(at) | (static_cast<std::size_t>(data.At(at + 1)) << 8));
    }
    for (std::uint8_t field : {kFlagName, kFlagComment}) {
        if (!(flags & field)) continue;
        while (at < end && data.At(at) != 0) ++at;
        // Steps over the terminating zero. If none was found, `at` becomes greater than `end` and
        // the header is refused below.
        ++at;
    }
    if (flags & kFlagHeaderCrc) at += 2;
    return at <= end ? at : 0;
}

struct RawInflate {
    z_stream z{};
    bool open = false;
    // Negative window bits select raw deflate, so zlib expects no header or trailer of its own;
    // both are handled in this code.
    RawInflate() { open = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~RawInflate() {
        if (open) inflateEnd(&z);
    }
    RawInflate(const RawInflate&) = delete;
    RawInflate& operator=(const RawInflate&) = delete;
};

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A buffer of `size` bytes. Large buffers ask for transparent huge pages
// before the first byte is touched: faulting 64 MiB in 4 KiB pages costs
// more than the zero-fill of the vector itself.
void SizeOutput(Bytes& out, std::size_t size) {
    // Frees the old storage before the new is reserved, so a retry with a larger size does not
    // hold two buffers at once.
    Bytes().swap(out);
    out.reserve(size);
    constexpr std::uintptr_t kHuge = 2u << 20;
    if (size >= 4 * kHuge) {
        // The start is rounded up and the end down to 2 MiB, so the advice covers only whole huge
        // pages inside the buffer. It is a hint, and its result is ignored.
        const auto begin = (reinterpret_cast<std::uintptr_t>(out.data()) + kHuge - 1) & ~(kHuge - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(out.data()) + size) & ~(kHuge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    out.resize(size);
}

// The bytes [begin, end) of the parts in one buffer.
Bytes Gather(const Sequence& data, std::size_t begin, std::size_t end) {
    Bytes joined;
    SizeOutput(joined, end - begin);
    std::size_t at = 0;
    data.Pieces(begin, end, [&](std::span<const std::uint8_t> piece) {
        std::memcpy(joined.data() + at, piece.data(), piece.size());
        at += piece.size();
        return true;
    });
    return joined;
}

}  // namespace

GzipPartsInflater::Outcome GzipPartsInflater::InflateWhole(std::span<const Bytes> parts, std::uint32_t limit,
                                                           bool reserve, Bytes& out) {
    const Sequence data(parts);
    // A fixed header of 10 bytes and a trailer of 8 already make 18.
    if (data.size() <= 17) return Outcome::BadHeader;
    const std::size_t start = DeflateStart(data);
    if (start == 0) return Outcome::BadHeader;
    const Bytes body = Gather(data, start, data.size() - kTrailer);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return Inflate(parts, limit, reserve, out);

    // Without `reserve`, a body of 100 KiB starts at the 1 MiB minimum and one of 1 MiB at 4 MiB,
    // neither above `limit`.
    std::size_t capacity =
        reserve ? limit : std::min<std::size_t>(limit, std::max<std::size_t>(4 * body.size(), 1u << 20));
    for (;;) {
        SizeOutput(out, capacity);
        std::size_t used = 0, produced = 0;
        const libdeflate_result result = libdeflate_deflate_decompress_ex(decompressor.get(), body.data(), body.size(),
                                                                          out.data(), capacity, &used, &produced);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE && capacity < limit) {
            // The next round inflates from the beginning into a new buffer; nothing of the short
            // attempt is kept.
            capacity = std::min<std::size_t>(limit, 2 * capacity);
            continue;
        }
        // The capacity has reached `limit` here, so lack of space means the stream holds more than
        // that.
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return out.clear(), Outcome::Overflow;
        if (result != LIBDEFLATE_SUCCESS) return Inflate(parts, limit, reserve, out);
        out.resize(produced);
        if (used != body.size()) return Outcome::Corrupt;  // data after the deflate stream
        if (produced < limit) return Outcome::Truncated;
        if (libdeflate_crc32(0, out.data(), out.size()) != data.Le32(data.size() - kTrailer)) return Outcome::Corrupt;
        return Outcome::Done;
    }
}

GzipPartsInflater::Outcome GzipPartsInflater::Inflate(std::span<const Bytes> parts, std::uint32_t limit, bool reserve,
                                                      Bytes& out) {
    const Sequence data(parts);
    if (data.size() <= 17) return Outcome::BadHeader;
    const std::size_t start = DeflateStart(data);
    if (start == 0) return Outcome::BadHeader;
    out.clear();
    if (reserve) out.reserve(limit);

    auto stream = std::make_unique<RawInflate>();
    if (!stream->open) return Outcome::Corrupt;
    z_stream& z = stream->z;
    std::array<std::uint8_t, 64 * 1024> buffer{};
    // Stays Truncated unless a piece reports otherwise, so running out of input before the
    // stream's end needs no case of its own.
    Outcome outcome = Outcome::Truncated;
    bool ended = false;
    uLong crc = crc32(0, nullptr, 0);
    data.Pieces(start, data.size() - kTrailer, [&](std::span<const std::uint8_t> piece) {
        if (ended) {
            outcome = Outcome::Corrupt;  // deflate data ended before the trailer
            return false;
        }
        z.next_in = const_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(piece.size());
        while (z.avail_in > 0) {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                outcome = Outcome::Corrupt;
                return false;
            }
            const std::size_t produced = buffer.size() - z.avail_out;
            // `out` never exceeds `limit`, so the subtraction cannot wrap. With a limit of 100000
            // and 65536 bytes already out, 34464 more fit and a round of 40000 is an Overflow.
            if (produced > limit - out.size()) {
                outcome = Outcome::Overflow;
                return false;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced));
            crc = crc32(crc, buffer.data(), static_cast<uInt>(produced));
            if (result == Z_STREAM_END) {
                ended = true;
                if (z.avail_in > 0) {
                    outcome = Outcome::Corrupt;
                    return false;
                }
                break;
            }
            // No output and no room to progress means zlib needs the next piece; going round again
            // would repeat the same result.
            if (result == Z_BUF_ERROR && produced == 0) break;
        }
        return true;
    });
    // Data after the end of the deflate stream is a fault even though the
    // stream itself ended well.
    if (outcome == Outcome::Corrupt) return outcome;
    if (!ended) return outcome == Outcome::Truncated || outcome == Outcome::Overflow ? outcome : Outcome::Corrupt;
    // Overflow has returned above, so `out` holds at most `limit` bytes, and passing this test
    // means exactly `limit`.
    if (out.size() < limit) return Outcome::Truncated;
    if (crc != data.Le32(data.size() - kTrailer)) return Outcome::Corrupt;
    return Outcome::Done;
}

}  // namespace resident::Kestrel::Utility::Tools

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace resident::Kestrel::Utility::Tools {

// Inflates one gzip member (RFC 1952) that lies across several buffers, in
// the order given, without joining them first and never into more than a
// given number of bytes. The member is the whole input: its trailer is the
// last eight bytes. The header CRC, when present, is skipped unchecked, as
// the content's own tools have always written and read it.
class GzipPartsInflater {
public:
    using Bytes = std::vector<std::uint8_t>;
    enum class Outcome {
        Done,       // exactly `limit` bytes, and the trailer's CRC-32 holds
        BadHeader,  // the header is cut short or has reserved flags set
        Truncated,  // the deflate data ends before `limit` bytes came out
        Overflow,   // the deflate data holds more than `limit` bytes
        Corrupt,    // an invalid deflate stream, data after it, or a wrong CRC-32
    };

    // `reserve`: the limit is trusted, so the output is allocated once at that size.
    static Outcome Inflate(std::span<const Bytes> parts, std::uint32_t limit, bool reserve, Bytes& out);

    // The same outcomes, inflating the whole member in one call straight
    // into the output. The deflate data is gathered into one buffer first
    // (the whole-buffer inflater reads one contiguous input); the image is
    // never copied. Without `reserve` the output starts at four times the
    // input and doubles while the stream needs more, so a size claimed by
    // the trailer alone still never decides the allocation. A failure is
    // classified again by the streaming inflater, which tells a cut stream
    // from a corrupt one.
    static Outcome InflateWhole(std::span<const Bytes> parts, std::uint32_t limit, bool reserve, Bytes& out);
};

}  // namespace resident::Kestrel::Utility::Tools

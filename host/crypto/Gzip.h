#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/crypto/Bytes.h"

namespace resident {

// Whole-buffer gzip (RFC 1952). Streams that arrive in pieces go through
// GzipInflater instead.
namespace host::crypto {

// One gzip member. `level` is zlib's: 0 (store) to 9 (smallest), or -1 for
// the library default; anything else throws std::invalid_argument.
ByteVector GzipCompress(ByteSpan data, int level = 6);

enum class GzipError {
    None,
    BadHeader,          // not a gzip member: magic, method, reserved flags, or optional fields cut short
    Truncated,          // the input ends before the member does (exact inflate: or before the buffer is full)
    InsufficientSpace,  // the content is larger than the buffer
    Corrupt,            // the deflate stream is invalid, or the content fails the trailer's CRC-32 or length
    TrailingData,       // bytes follow the end of the member
};

struct GzipInflateResult {
    GzipError error = GzipError::None;
    std::size_t size = 0;  // bytes written on success

    bool ok() const { return error == GzipError::None; }
};

// Inflates one member into a buffer the caller sized from what it already
// knows (a manifest entry, or GzipStoredSize). Uses libdeflate, which is much
// faster than zlib when the whole input and output are at hand. Content
// shorter than the buffer succeeds with the smaller size. InsufficientSpace is
// reported only for a member that is otherwise whole and valid.
GzipInflateResult GzipInflateInto(ByteSpan gzip, std::span<std::uint8_t> output);

struct GzipExactResult {
    GzipError error = GzipError::None;
    ByteVector content;  // exactly the size asked for, on success
};

// Inflates a member that is the whole input (its trailer is the last eight
// bytes) and whose content must be exactly `size` bytes long. The header is
// checked before the content buffer is allocated, the content before the
// trailer: a stream that ends early is Truncated, one that yields a byte more
// is InsufficientSpace (the rest is not inflated), and only a stream of the
// right length is held against its CRC-32 and length.
GzipExactResult GzipInflateExact(ByteSpan gzip, std::size_t size);

// The length the trailer records (modulo 2^32, as the format stores it), or
// nullopt when the input is too short to be a gzip member.
std::optional<std::uint32_t> GzipStoredSize(ByteSpan gzip);

// Inflates a member of unknown size; nullopt on any error.
std::optional<ByteVector> GzipDecompress(ByteSpan gzip);

}  // namespace host::crypto

}  // namespace resident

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
    BadData,            // corrupt, truncated, or failing the CRC-32/length check
    InsufficientSpace,  // a valid member whose content is larger than the buffer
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
// shorter than the buffer succeeds with the smaller size.
GzipInflateResult GzipInflateInto(ByteSpan gzip, std::span<std::uint8_t> output);

// The length the trailer records (modulo 2^32, as the format stores it), or
// nullopt when the input is too short to be a gzip member.
std::optional<std::uint32_t> GzipStoredSize(ByteSpan gzip);

// Inflates a member of unknown size; nullopt on any error.
std::optional<ByteVector> GzipDecompress(ByteSpan gzip);

}  // namespace host::crypto

}  // namespace resident

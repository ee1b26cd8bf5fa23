#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/crypto/Bytes.h"

namespace resident {

// Base64 with the standard alphabet and '=' padding (RFC 4648 section 4).
namespace host::crypto {

std::string Base64Encode(ByteSpan bytes);
inline std::string Base64Encode(std::string_view text) {
    return Base64Encode(AsBytes(text));
}

// Strict apart from white space, which is skipped anywhere (line-wrapped
// input is common). Returns nullopt for characters outside the alphabet, a
// length that is not a multiple of four, misplaced padding, or padding bits
// that are not zero.
std::optional<ByteVector> Base64Decode(std::string_view text);

}  // namespace host::crypto

}  // namespace resident

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resident::host::crypto {

using ByteSpan = std::span<const std::uint8_t>;
using ByteVector = std::vector<std::uint8_t>;

// Text is hashed, encrypted and encoded as its bytes; these views avoid a copy.
inline ByteSpan AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline ByteVector ToByteVector(std::string_view text) {
    const ByteSpan bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

// Lower-case hexadecimal, two digits per byte.
std::string ToHex(ByteSpan bytes);
// Accepts either case. An odd length or a non-hex digit returns false and
// leaves `bytes` untouched.
bool TryFromHex(std::string_view hex, ByteVector& bytes);

}  // namespace resident::host::crypto

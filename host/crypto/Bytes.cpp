/*
 * Converts bytes to hexadecimal text and back; both directions put the high four bits first, so
 * decoding what ToHex wrote restores the same bytes.
 */
#include "host/crypto/Bytes.h"

#include <utility>

namespace resident::host::crypto {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(ByteSpan bytes) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

bool TryFromHex(std::string_view hex, ByteVector& bytes) {
    if (hex.size() % 2 != 0) return false;
    ByteVector out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        // HexValue gives -1 for a non-digit, so both halves are tested before they are combined;
        // "3f" gives 3 and 15, hence (3 << 4) | 15 = 63.
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<std::uint8_t>((high << 4) | low));
    }
    bytes = std::move(out);
    return true;
}

}  // namespace resident::host::crypto

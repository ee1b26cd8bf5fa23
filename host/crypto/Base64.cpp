#include "host/crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace resident::host::crypto {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string Base64Encode(ByteSpan bytes) {
    // EVP_EncodeBlock counts in int, so large inputs go in pieces of whole
    // three-byte groups; it also writes a NUL after each piece's output.
    constexpr std::size_t kPiece = std::size_t{3} << 28;
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
        const std::size_t length = std::min(kPiece, bytes.size() - offset);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            bytes.data() + offset, static_cast<int>(length)));
    }
    out.resize(written);
    return out;
}

// Decoding by hand: EVP_DecodeBlock accepts malformed padding and cannot tell
// the caller how many of its output bytes were padding.
std::optional<ByteVector> Base64Decode(std::string_view text) {
    ByteVector out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int count = 0;    // characters in the current group of four
    int padding = 0;  // '=' seen so far; only white space may follow the group
    for (const char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            if (count < 2 || ++padding + count > 4) return std::nullopt;
            continue;
        }
        if (padding > 0) return std::nullopt;
        const int value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 0) {
        if (padding != 0) return std::nullopt;
        return out;
    }
    if (count + padding != 4) return std::nullopt;
    if (count == 2) {
        if ((group & 0x0F) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else {
        if ((group & 0x03) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace resident::host::crypto

/*
 * Makes upper-case MD5 texts in two forms that can differ for the same input: one upper-cases the
 * host's hexadecimal text, the other renders the digest with HashToString.
 */
#include "downloads/MD5Helper.h"

#include "host/crypto/Hasher.h"
#include "host/text/Strings.h"

namespace resident::Kestrel::Utility::Tools {

std::string MD5Helper::CreateMD5Hash_Runtime(std::span<const std::uint8_t> bytes) {
    return host::ToUpperInvariant(host::crypto::Md5Hex(bytes));
}

std::string MD5Helper::BytesToHashToString(std::span<const std::uint8_t> bytes) {
    return HashToString(host::crypto::Md5Hasher().Update(bytes).Final());
}

std::string MD5Helper::HashToString(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // 0x0A adds A, 0xA0 adds A0 and 0x00 adds 0.
        if (b >= 16) text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

}  // namespace resident::Kestrel::Utility::Tools

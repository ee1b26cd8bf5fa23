#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resident::Kestrel::Utility::Tools {

// AES-ECB with PKCS7 padding for the downloaded game logic, which reads and
// writes data in this format; the resident layer does not call it. The key is
// the UTF-8 bytes of the text and must be 16, 24 or 32 bytes long.
class AESHelper {
public:
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> toEncryptArray, std::string_view key);
    // Base64 of the encrypted UTF-8 bytes.
    static std::string Encrypt(std::string_view encryptStr, std::string_view key);
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> toEncryptArray, std::string_view key);
    // An empty text comes back unchanged.
    static std::string Decrypt(std::string_view decryptStr, std::string_view key);
};

}  // namespace resident::Kestrel::Utility::Tools

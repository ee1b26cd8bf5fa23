#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace resident::Kestrel::Utility::Tools {

// MD5 texts for the downloaded game logic; the resident layer does not call it.
class MD5Helper {
public:
    // 32 upper-case hexadecimal characters.
    static std::string CreateMD5Hash_Runtime(std::span<const std::uint8_t> bytes);
    // The digest rendered by HashToString.
    static std::string BytesToHashToString(std::span<const std::uint8_t> bytes);
    // Each byte in upper-case hexadecimal without a leading zero, so a byte
    // below 16 gives one character. The game logic compares against texts
    // made this way, which is why it is not two digits per byte.
    static std::string HashToString(std::span<const std::uint8_t> bytes);
};

}  // namespace resident::Kestrel::Utility::Tools

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resident::Kestrel::Utility::Tools {

// gzip for the downloaded game logic; the resident layer does not call it.
class GZipHelper {
public:
    static std::vector<std::uint8_t> Compress(std::string_view data);
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    // Inflates the UTF-8 bytes of `data` read as a gzip stream.
    static std::vector<std::uint8_t> Decompress(std::string_view data);
    // Inflates and reads the result as text: UTF-8 unless a byte-order mark
    // says UTF-16 or UTF-32.
    static std::string Decompress(std::span<const std::uint8_t> data);
};

}  // namespace resident::Kestrel::Utility::Tools

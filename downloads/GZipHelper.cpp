/*
 * Wraps the host's gzip functions for callers that hold either text or bytes. The type of the
 * argument to Decompress picks the result: a string_view comes back as raw bytes, while a byte
 * span goes on through DecodeText and comes back as UTF-8. Both go through Inflate, which throws
 * when the stream cannot be unpacked.
 */
#include "downloads/GZipHelper.h"

#include "host/Errors.h"
#include "host/crypto/Gzip.h"
#include "host/text/Utf16.h"
#include "host/text/Utf8.h"

namespace resident::Kestrel::Utility::Tools {
namespace {

std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> gzip) {
    auto inflated = host::crypto::GzipDecompress(gzip);
    if (!inflated) throw host::InvalidDataError("The data is not a valid gzip stream.");
    return std::move(*inflated);
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

std::string Utf16Text(std::span<const std::uint8_t> bytes, bool bigEndian) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return host::Utf16ToUtf8(units);
}

std::string Utf32Text(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string text;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            // The bytes are taken most significant first in either order, so 41 00 00 00 read as
            // little-endian starts from index 3 and gives 0x41.
            std::uint8_t byte = bytes[i + static_cast<std::size_t>(bigEndian ? k : 3 - k)];
            c = c << 8 | byte;
        }
        host::AppendUtf8(text, static_cast<char32_t>(c));
    }
    return text;
}

// The byte-order marks a text reader detects, longest first.
std::string DecodeText(std::span<const std::uint8_t> bytes) {
    // This test must come before the one for FF FE, which is also how this mark begins; otherwise
    // little-endian UTF-32 would be read as UTF-16.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return Utf32Text(bytes.subspan(4), false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return Utf32Text(bytes.subspan(4), true);
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        bytes = bytes.subspan(3);
    else if (StartsWith(bytes, {0xFF, 0xFE}))
        return Utf16Text(bytes.subspan(2), false);
    else if (StartsWith(bytes, {0xFE, 0xFF}))
        return Utf16Text(bytes.subspan(2), true);
    std::string text;
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The loop has no step of its own; DecodeUtf8 moves `at` past what it read. Each character is
    // decoded and encoded again instead of the bytes being copied.
    for (std::size_t at = 0; at < raw.size();) host::AppendUtf8(text, host::DecodeUtf8(raw, at));
    return text;
}

}  // namespace

std::vector<std::uint8_t> GZipHelper::Compress(std::string_view data) {
    return Compress(host::crypto::AsBytes(data));
}

std::vector<std::uint8_t> GZipHelper::Compress(std::span<const std::uint8_t> data) {
    return host::crypto::GzipCompress(data, -1);
}

std::vector<std::uint8_t> GZipHelper::Decompress(std::string_view data) {
    return Inflate(host::crypto::AsBytes(data));
}

std::string GZipHelper::Decompress(std::span<const std::uint8_t> data) {
    return DecodeText(Inflate(data));
}

}  // namespace resident::Kestrel::Utility::Tools

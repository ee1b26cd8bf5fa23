/*
 * Creates, parses and prints 128-bit identifiers whose bytes stay in text order, so no field is
 * byte-swapped on the way in or out. Parsing trims the text, picks the form by its length, and
 * lets ReadDigits check the hyphens and digits. Printing walks the same bytes with hyphens at the
 * matching places, so what ToString writes in a supported form TryParse reads back.
 */
#include "host/text/Guid.h"

#include <openssl/rand.h>

#include <cstring>

#include "host/text/FormatError.h"

namespace resident::host {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A fixed ASCII set, so trimming does not depend on the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Reads 32 hex digits, expecting a hyphen before the digit indexes listed.
std::optional<Guid> ReadDigits(std::string_view text, bool hyphens) {
    // Indexes the text without bounds checks: the caller must pass exactly 32 characters, or 36
    // with hyphens, as TryParse does.
    Guid::Bytes bytes{};
    std::size_t position = 0;
    for (int digit = 0; digit < 32; ++digit) {
        if (hyphens && (digit == 8 || digit == 12 || digit == 16 || digit == 20)) {
            if (text[position++] != '-') return std::nullopt;
        }
        const int value = HexValue(text[position++]);
        if (value < 0) return std::nullopt;
        auto& byte = bytes[static_cast<std::size_t>(digit / 2)];
        // The first digit of a pair sets the high half and clears the low one, the second fills it
        // in: "a7" goes from 0xA0 to 0xA7.
        byte = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : byte | value);
    }
    return Guid(bytes);
}

}  // namespace

Guid Guid::NewGuid() {
    Bytes bytes{};
    // RAND_bytes returns 1 on success. Any other result throws, since the buffer could otherwise
    // be returned as an identifier that is not random.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw Error("The system random generator failed to produce a GUID.");
    }
    // The two masks keep 122 random bits. In the text they fix the 13th digit as 4 and the 17th as
    // 8, 9, a or b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    text = TrimSpaces(text);
    if (text.size() == 32) return ReadDigits(text, false);
    if (text.size() == 36) return ReadDigits(text, true);
    // Braces are accepted just around the hyphenated form, so the inner 36 characters go through
    // the same reader.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        return ReadDigits(text.substr(1, 36), true);
    }
    return std::nullopt;
}

Guid Guid::Parse(std::string_view text) {
    if (auto guid = TryParse(text)) return *guid;
    // Quotes the text as the caller gave it, before trimming.
    throw FormatError("Unrecognized GUID format: \"" + std::string(text) + "\"");
}

std::string Guid::ToString(char format) const {
    const bool braces = format == 'B' || format == 'b';
    const bool hyphens = braces || format == 'D' || format == 'd';
    if (!hyphens && format != 'N' && format != 'n') {
        throw FormatError(std::string("Unsupported GUID format '") + format + "'.");
    }
    std::string out;
    out.reserve(38);
    if (braces) out += '{';
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Byte indexes 4, 6, 8 and 10 are digit indexes 8, 12, 16 and 20, the places ReadDigits
        // expects hyphens.
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += kHexDigits[bytes_[i] >> 4];
        out += kHexDigits[bytes_[i] & 0x0F];
    }
    if (braces) out += '}';
    return out;
}

}  // namespace resident::host

std::size_t std::hash<resident::host::Guid>::operator()(const resident::host::Guid& guid) const noexcept {
    // The bytes are already uniformly distributed for random GUIDs; folding
    // both halves keeps sequential ones apart too.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, guid.bytes().data(), sizeof high);
    std::memcpy(&low, guid.bytes().data() + sizeof high, sizeof low);
    // Multiplying one half first keeps identical halves from cancelling to zero in the XOR. The
    // halves are loaded in native byte order, so the hash can differ between platforms and is
    // unfit for storage.
    return static_cast<std::size_t>(high ^ (low * 0x9E3779B97F4A7C15ULL));
}

/*
 * Decodes, encodes and validates UTF-8. Decoding and validation share one routine that reads a
 * single code point, moves the position forward and reports whether the bytes were well formed.
 * Since each call consumes at least one byte, loops over broken text still come to an end.
 */
#include "host/text/Utf8.h"

#include <cstdint>
#include <iterator>

namespace resident::host {

// Lets the range work with std::ranges algorithms as well as range-for.
static_assert(std::forward_iterator<Utf8CodePoints::iterator>);

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The separate flag is needed because U+FFFD can also be correctly encoded in the text, so the
// returned value alone does not reveal an error. The position must be inside the text, as the lead
// byte is read unchecked.
char32_t Decode(std::string_view text, std::size_t& position, bool& valid) noexcept {
    valid = false;
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80) {
        valid = true;
        return lead;
    }

    // Table 3-7 of the Unicode standard: the lead byte fixes the length and the
    // allowed range of the second byte; that range excludes overlong forms,
    // surrogates and values past U+10FFFF.
    int continuation = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        continuation = 1;
        value = lead & 0x1F;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        continuation = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;
        // Without this limit ED A0 80 would decode to the surrogate U+D800.
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        continuation = 3;
        value = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF end here with just that one byte consumed.
        return kReplacementCharacter;
    }

    for (int i = 0; i < continuation; ++i) {
        // Text cut off inside a character gives one replacement for all the bytes read so far.
        if (position >= text.size()) return kReplacementCharacter;
        const auto byte = static_cast<unsigned char>(text[position]);
        const unsigned char low = i == 0 ? secondLow : 0x80;
        const unsigned char high = i == 0 ? secondHigh : 0xBF;
        // The offending byte is not consumed: it may start the next character.
        if (!InRange(byte, low, high)) return kReplacementCharacter;
        // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
        value = (value << 6) | (byte & 0x3F);
        ++position;
    }
    valid = true;
    return value;
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& position) noexcept {
    bool valid = false;
    return Decode(text, position, valid);
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    // Replaced before the length is chosen, so such values are written as the three bytes of
    // U+FFFD.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = kReplacementCharacter;
    }
    const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// Stops at the first ill-formed sequence; empty text counts as valid.
bool IsValidUtf8(std::string_view text) noexcept {
    std::size_t position = 0;
    bool valid = true;
    while (valid && position < text.size()) Decode(text, position, valid);
    return valid;
}

}  // namespace resident::host

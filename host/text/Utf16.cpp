/*
 * Converts between UTF-8 and UTF-16 one code point at a time, leaving the handling of broken input
 * to DecodeUtf8 and AppendUtf8. Code points from U+10000 up become a surrogate pair in one
 * direction and are joined again in the other. Utf16Length follows the same rule as Utf8ToUtf16
 * without building the string, so the two must change together.
 */
#include "host/text/Utf16.h"

#include "host/text/Utf8.h"

namespace resident::host {
namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit.
    out.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        const char32_t codePoint = DecodeUtf8(utf8, position);
        if (codePoint < 0x10000) {
            out += static_cast<char16_t>(codePoint);
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // A lower bound only: a unit can need up to three bytes.
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            const char32_t high = unit - 0xD800;
            // The increment consumes the low surrogate, so the loop does not see it again.
            const char32_t low = utf16[++i] - 0xDC00;
            AppendUtf8(out, 0x10000 + ((high << 10) | low));
        } else {
            // A lone surrogate is rejected by AppendUtf8 and becomes U+FFFD.
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) noexcept {
    std::size_t length = 0;
    std::size_t position = 0;
    while (position < utf8.size()) length += DecodeUtf8(utf8, position) < 0x10000 ? 1 : 2;
    return length;
}

}  // namespace resident::host

/*
 * Compares and hashes byte strings after folding ASCII letters to upper case, one byte at a time
 * and without allocating. Equality and hashing must keep using the same folding, or the unordered
 * containers would miss equal keys.
 */
#include "host/text/IgnoreCase.h"

#include <cstdint>

namespace resident::host {

int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Unsigned, so bytes above 0x7F sort after ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(ToUpperAscii(a[i]));
        const auto y = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // With an equal common part the shorter text sorts first, so "ab" precedes "ABC".
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

std::size_t IgnoreCaseHash::operator()(std::string_view text) const noexcept {
    // 64-bit FNV-1a over the upper-cased bytes.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(ToUpperAscii(c));
        hash *= 0x100000001B3ULL;
    }
    return static_cast<std::size_t>(hash);
}

}  // namespace resident::host

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace resident {

// Ordinal (byte-wise) comparison that ignores ASCII case. Bytes outside ASCII
// compare as they are, so two spellings of a non-ASCII letter in different
// cases stay distinct; keys, paths and header names are ASCII in practice.
namespace host {

constexpr char ToUpperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ToLowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Negative, zero or positive like strcmp, comparing upper-cased bytes as unsigned.
int CompareIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

// The three are transparent, so maps keyed by std::string can be searched with
// a std::string_view without building a string.
struct IgnoreCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};

struct IgnoreCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return EqualsIgnoreCase(a, b); }
};

struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareIgnoreCase(a, b) < 0; }
};

template <class T>
using IgnoreCaseMap = std::unordered_map<std::string, T, IgnoreCaseHash, IgnoreCaseEqual>;
using IgnoreCaseSet = std::unordered_set<std::string, IgnoreCaseHash, IgnoreCaseEqual>;
template <class T>
using IgnoreCaseOrderedMap = std::map<std::string, T, IgnoreCaseLess>;

}  // namespace host

}  // namespace resident

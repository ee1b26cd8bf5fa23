#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace resident {

// Everyday string helpers with ordinal (byte-wise) semantics. Case folding is
// ASCII-only (see IgnoreCase.h); white space is the full Unicode White_Space
// set, so an ideographic space (U+3000) around Chinese text is trimmed too.
namespace host {

bool StartsWith(std::string_view text, std::string_view prefix) noexcept;
bool EndsWith(std::string_view text, std::string_view suffix) noexcept;
bool Contains(std::string_view text, std::string_view part) noexcept;
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) noexcept;
bool ContainsIgnoreCase(std::string_view text, std::string_view part) noexcept;
// Byte offset of the first match, or std::string_view::npos.
std::size_t IndexOfIgnoreCase(std::string_view text, std::string_view part) noexcept;

bool IsWhiteSpace(char32_t codePoint) noexcept;
std::string_view Trim(std::string_view text) noexcept;
std::string_view TrimStart(std::string_view text) noexcept;
std::string_view TrimEnd(std::string_view text) noexcept;
// Trims any of the given ASCII bytes.
std::string_view Trim(std::string_view text, std::string_view characters) noexcept;

enum class SplitOptions : unsigned {
    None = 0,
    RemoveEmptyEntries = 1,
    TrimEntries = 2,  // trims each entry before deciding whether it is empty
};
constexpr SplitOptions operator|(SplitOptions a, SplitOptions b) noexcept {
    return static_cast<SplitOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// An empty separator yields the whole text as the only entry.
std::vector<std::string> Split(std::string_view text, char separator, SplitOptions options = SplitOptions::None);
std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               SplitOptions options = SplitOptions::None);

std::string Join(std::string_view separator, const std::vector<std::string>& parts);

// Replaces every non-overlapping occurrence, left to right. An empty `from`
// throws host::ArgumentError.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);

}  // namespace host

}  // namespace resident

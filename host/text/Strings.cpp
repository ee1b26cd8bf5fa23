/*
 * Implements searching, trimming, splitting, joining, replacing and case conversion on UTF-8 text
 * held as bytes. Searches compare bytes, while the white-space trims decode whole code points so
 * that multi-byte spaces are recognised. Trimming returns views into the caller's text, which must
 * outlive them; splitting, joining, replacing and case conversion return new strings. Split passes
 * each piece through one helper that applies the options.
 */
#include "host/text/Strings.h"

#include "host/Errors.h"
#include "host/text/IgnoreCase.h"
#include "host/text/Utf8.h"

namespace resident::host {
namespace {

bool Has(SplitOptions options, SplitOptions flag) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(flag)) != 0;
}

// Trimming comes before the empty test, so with both options " a , ,b" split at ',' gives "a" and
// "b". With RemoveEmptyEntries alone the middle " " is kept.
void AddEntry(std::vector<std::string>& out, std::string_view entry, SplitOptions options) {
    if (Has(options, SplitOptions::TrimEntries)) entry = Trim(entry);
    if (entry.empty() && Has(options, SplitOptions::RemoveEmptyEntries)) return;
    out.emplace_back(entry);
}

}  // namespace

bool StartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) noexcept {
    return text.ends_with(suffix);
}

bool Contains(std::string_view text, std::string_view part) noexcept {
    return text.find(part) != std::string_view::npos;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The size test must come first: with a longer suffix the unsigned subtraction would wrap and
// substr would throw inside a noexcept function.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) noexcept {
    return IndexOfIgnoreCase(text, part) != std::string_view::npos;
}

// Tries each start offset in turn, so the cost can grow with the product of both lengths.
std::size_t IndexOfIgnoreCase(std::string_view text, std::string_view part) noexcept {
    if (part.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualsIgnoreCase(text.substr(i, part.size()), part)) return i;
    }
    return std::string_view::npos;
}

bool IsWhiteSpace(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view TrimStart(std::string_view text) noexcept {
    std::size_t position = 0;
    while (position < text.size()) {
        // Decoding moves a copy of the position, which is adopted only once the character proves
        // to be white space. The first other character therefore stays whole in the result.
        std::size_t next = position;
        if (!IsWhiteSpace(DecodeUtf8(text, next))) break;
        position = next;
    }
    return text.substr(position);
}

std::string_view TrimEnd(std::string_view text) noexcept {
    // UTF-8 cannot be decoded backwards reliably when it is broken, so walk
    // forwards and remember where the last non-space ended.
    std::size_t end = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        // DecodeUtf8 has already moved position past the character when it is stored. For "a b "
        // end goes from 1 to 3, which keeps the inner space; all-blank text leaves it at 0.
        if (!IsWhiteSpace(DecodeUtf8(text, position))) end = position;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text) noexcept {
    return TrimEnd(TrimStart(text));
}

// An empty set of characters trims nothing. The set is matched byte by byte, so a multi-byte
// character in it would be treated as separate bytes.
std::string_view Trim(std::string_view text, std::string_view characters) noexcept {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

// The view refers to the local parameter, which lives until the call returns; the entries are
// copies.
std::vector<std::string> Split(std::string_view text, char separator, SplitOptions options) {
    return Split(text, std::string_view(&separator, 1), options);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, SplitOptions options) {
    std::vector<std::string> out;
    if (separator.empty()) {
        AddEntry(out, text, options);
        return out;
    }
    std::size_t start = 0;
    for (;;) {
        const auto found = text.find(separator, start);
        if (found == std::string_view::npos) break;
        AddEntry(out, text.substr(start, found - start), options);
        start = found + separator.size();
    }
    // The rest after the last separator is an entry too, so "a,b," gives "a", "b" and "", and
    // empty text gives one empty entry unless empty ones are removed.
    AddEntry(out, text.substr(start), options);
    return out;
}

std::string Join(std::string_view separator, const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Separators go only between parts: one part is returned unchanged, and no parts give an
        // empty string.
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search string would match at every start without advancing, and the loop would
    // never end.
    if (from.empty()) throw ArgumentError("Replace: the string to replace must not be empty.");
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const auto found = text.find(from, start);
        if (found == std::string_view::npos) break;
        out.append(text.substr(start, found - start));
        out.append(to);
        // Continues behind the match in the source, so inserted text is never searched again:
        // replacing "aa" by "a" in "aaa" gives "aa".
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// Each byte is replaced by one byte, so the length and all offsets stay the same.
std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

}  // namespace resident::host

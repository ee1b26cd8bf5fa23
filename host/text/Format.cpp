/*
 * Expands composite format strings in a single left-to-right pass. FormatArgs copies literal text
 * up to the next brace, resolves doubled braces, and passes a real item to ParseItem, which moves
 * the shared position past the closing brace. AppendAligned then has the chosen argument write
 * itself through AppendTo and adds padding. Errors throw, so a caller never receives partly built
 * output.
 */
#include "host/text/Format.h"

#include <cstdlib>

#include "host/text/Utf16.h"

namespace resident::host {
namespace {

// Limits that keep a corrupt string from asking for a million-entry index
// or a gigabyte of padding.
constexpr int kMaxIndex = 1'000'000;
constexpr int kMaxWidth = 1'000'000;

[[noreturn]] void ThrowMalformed(std::string_view format, std::string_view why) {
    throw FormatError("Input string was not in a correct format (" + std::string(why) + "): \"" + std::string(format) +
                      "\"");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ') ++i;
}

// Reads at least one digit and leaves `i` on the first character after the number. Signs and
// leading spaces are the caller's business. The limit is exclusive.
int ReadNumber(std::string_view format, std::size_t& i, int limit, std::string_view what) {
    if (i >= format.size() || !IsDigit(format[i])) ThrowMalformed(format, what);
    int value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i++] - '0');
        // Checked after each digit, not at the end, so a long run of digits throws before the int
        // can overflow.
        if (value >= limit) ThrowMalformed(format, std::string(what) + " is too large");
    }
    return value;
}

// The specifier is a view into the format string, so an Item must not outlive it.
struct Item {
    int index = 0;
    int width = 0;  // negative: left-aligned
    std::string_view specifier;
};

// Parses the item whose '{' is at `i`, leaving `i` after its '}'.
Item ParseItem(std::string_view format, std::size_t& i) {
    Item item;
    ++i;
    // No spaces are skipped before the index, so "{ 0}" is rejected, while "{0 }" and "{0 , 5}"
    // are accepted. "{2,6:P2}" yields index 2, width 6 and specifier "P2".
    item.index = ReadNumber(format, i, kMaxIndex, "expected an argument index");
    SkipSpaces(format, i);
    if (i < format.size() && format[i] == ',') {
        ++i;
        SkipSpaces(format, i);
        const bool left = i < format.size() && format[i] == '-';
        if (left) ++i;
        const int width = ReadNumber(format, i, kMaxWidth, "expected an alignment");
        item.width = left ? -width : width;
        SkipSpaces(format, i);
    }
    if (i < format.size() && format[i] == ':') {
        const std::size_t start = ++i;
        // The first '}' ends the item, so a specifier cannot contain braces. Spaces inside it are
        // kept, and "{0:}" gives the same empty specifier as "{0}".
        while (i < format.size() && format[i] != '}') {
            if (format[i] == '{') ThrowMalformed(format, "'{' inside a format specifier");
            ++i;
        }
        item.specifier = format.substr(start, i - start);
    }
    // Also catches stray characters after the index or width, as in "{0x}".
    if (i >= format.size() || format[i] != '}') ThrowMalformed(format, "unterminated format item");
    ++i;
    return item;
}

void AppendAligned(std::string& out, const FormatArg& arg, const Item& item) {
    // Without a width the argument can go straight to the output; otherwise its length must be
    // known first, which needs a temporary string.
    if (item.width == 0) {
        arg.AppendTo(out, item.specifier);
        return;
    }
    std::string text;
    arg.AppendTo(text, item.specifier);
    const auto width = static_cast<std::size_t>(std::abs(item.width));
    const std::size_t length = Utf16Length(text);
    // The comparison keeps the unsigned subtraction from wrapping. Text longer than the width is
    // written whole, never cut.
    const std::size_t padding = length < width ? width - length : 0;
    if (item.width > 0) out.append(padding, ' ');
    out += text;
    if (item.width < 0) out.append(padding, ' ');
}

}  // namespace

void FormatArg::AppendTo(std::string& out, std::string_view specifier) const {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Signed>) {
                const bool negative = value.value < 0;
                // Negating after the cast to unsigned is defined for the lowest int64 value too,
                // where negating the signed value would overflow; it gives 2^63.
                const auto magnitude =
                    negative ? 0 - static_cast<std::uint64_t>(value.value) : static_cast<std::uint64_t>(value.value);
                // The original byte width travels along because hexadecimal output of a negative
                // number depends on it.
                out += text::FormatInteger(magnitude, negative, value.byteWidth, specifier);
            } else if constexpr (std::is_same_v<T, Unsigned>) {
                out += text::FormatInteger(value.value, false, value.byteWidth, specifier);
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                out += ToString(value, specifier);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += value ? "True" : "False";
            } else {
                out += value;
            }
        },
        value_);
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    // A guess of eight characters per argument to save reallocations; longer output still works.
    out.reserve(format.size() + 8 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t brace = format.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, brace - i));
        i = brace;
        const char c = format[i];
        // A doubled brace is tested before an item, so "{{{0}}}" with the argument 5 reads as a
        // literal '{', the item, and a literal '}', giving "{5}".
        if (i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '}') ThrowMalformed(format, "unmatched '}'");
        const Item item = ParseItem(format, i);
        // Checked once the whole item has parsed, so a malformed item is reported as such even
        // when its index is also out of range.
        if (static_cast<std::size_t>(item.index) >= args.size()) {
            throw FormatError("Index (zero based) must be less than the size of the argument list: \"" +
                              std::string(format) + "\"");
        }
        AppendAligned(out, args[static_cast<std::size_t>(item.index)], item);
    }
    return out;
}

}  // namespace resident::host

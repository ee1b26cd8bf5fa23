/*
 * Turns text into integers and floating-point numbers without reading the locale. The public
 * functions differ only in output type and hand over to two templates, one for integers and one
 * for floating point. Both trim ASCII space, take off one sign, and require std::from_chars to
 * consume everything that is left. The output is assigned only once the input has been accepted,
 * so a failed parse leaves the caller's value alone.
 */
#include "host/text/NumberParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "host/text/IgnoreCase.h"

namespace resident::host {
namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the view from both ends without copying. Text made only of white space becomes empty,
// which both parsers then reject.
std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Splits off the sign; from_chars itself accepts '-' but not '+'.
bool TakeSign(std::string_view& text) {
    // At most one sign is removed, so a second one stays in the text and has to be refused by the
    // caller.
    if (text.empty()) return false;
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    return negative;
}

template <class T>
bool ParseInteger(std::string_view text, T& value) noexcept {
    text = TrimAscii(text);
    const bool negative = TakeSign(text);
    // Requiring a digit here refuses "", "-", "--5" and "- 5" before from_chars runs.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    // Parse the magnitude unsigned so the most negative value is reachable.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Covers both a magnitude above 64 bits and trailing characters, as in "12a".
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    using Limits = std::numeric_limits<T>;
    if (negative) {
        if constexpr (!Limits::is_signed) {
            // An unsigned target accepts "-0" as zero and refuses every other negative number.
            if (magnitude != 0) return false;
            value = 0;
            return true;
        } else {
            // The negative range reaches one further than the positive: for a 32-bit int the limit
            // is 2147483648, so "-2147483648" passes and "-2147483649" fails.
            const auto limit = static_cast<std::uint64_t>(Limits::max()) + 1;
            if (magnitude > limit) return false;
            value = static_cast<T>(0 - magnitude);
            return true;
        }
    }
    if (magnitude > static_cast<std::uint64_t>(Limits::max())) return false;
    value = static_cast<T>(magnitude);
    return true;
}

// Decimal exponent of the leading digit of a from_chars-valid number, used to
// tell overflow from underflow when from_chars reports out of range.
long LeadingExponent(std::string_view text) {
    // Counts so that a result above zero means the number is at least 1: "250" gives 3, "0.5"
    // gives 0 and "0.005" gives -2. A written exponent is then added, so "1e400" gives 401 and
    // "1e-400" gives -399.
    long exponent = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenNonZero && c != '0') seenNonZero = true;
            if (!inFraction && seenNonZero) ++exponent;
            // Only zeros between the point and the first significant digit lower the exponent.
            if (inFraction && !seenNonZero) --exponent;
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string_view rest = text.substr(i + 1);
        const bool negative = TakeSign(rest);
        long written = 0;
        const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), written);
        // An exponent too long for a long is either huge or tiny, nothing between.
        if (result.ec == std::errc::result_out_of_range) written = std::numeric_limits<long>::max() / 2;
        exponent += negative ? -written : written;
    }
    return exponent;
}

template <class T>
bool ParseFloating(std::string_view text, T& value) noexcept {
    text = TrimAscii(text);
    std::string_view body = text;
    const bool negative = TakeSign(body);
    // from_chars takes a '-' of its own, so "+-5" would pass without this check.
    if (body.empty() || body.front() == '-' || body.front() == '+') return false;
    if (EqualsIgnoreCase(body, "infinity") || EqualsIgnoreCase(body, "nan")) {
        const T special =
            EqualsIgnoreCase(body, "nan") ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity();
        value = negative ? -special : special;
        return true;
    }
    const char first = body.front();
    // Keeps out other spellings from_chars knows, such as "inf".
    if (!((first >= '0' && first <= '9') || first == '.')) return false;
    T parsed{};
    const auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    // Tested before the error code because from_chars reports the end of the number even when it
    // is out of range; "1e999x" therefore fails instead of becoming infinity.
    if (end != body.data() + body.size()) return false;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves its output unchanged when out of range, so the result is chosen here.
        parsed = LeadingExponent(body) > 0 ? std::numeric_limits<T>::infinity() : T{0};
    } else if (error != std::errc{}) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool TryParseInt(std::string_view text, int& value) noexcept {
    return ParseInteger(text, value);
}

bool TryParseInt64(std::string_view text, std::int64_t& value) noexcept {
    return ParseInteger(text, value);
}

bool TryParseUInt64(std::string_view text, std::uint64_t& value) noexcept {
    return ParseInteger(text, value);
}

bool TryParseDouble(std::string_view text, double& value) noexcept {
    return ParseFloating(text, value);
}

bool TryParseFloat(std::string_view text, float& value) noexcept {
    return ParseFloating(text, value);
}

}  // namespace resident::host

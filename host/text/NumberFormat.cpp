/*
 * Formats integers and floating-point values by a standard specifier such as "F2" or, failing
 * that, a custom pattern. ParseStandard makes that choice; the value then becomes a DecimalNumber,
 * is rounded in decimal, and is laid out by the fixed, percent, scientific or general writer.
 * Hexadecimal is the exception and works on the raw bits. Rounding comes before layout because a
 * carry can change the number of integer digits, the exponent and whether a sign is shown.
 */
#include "host/text/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "host/text/CustomNumberFormat.h"
#include "host/text/DecimalNumber.h"
#include "host/text/FormatError.h"

namespace resident::host {
namespace {

using text::DecimalNumber;

// Past this precision the output is padding nobody reads; the cap keeps a
// typo such as "F99999999" from allocating gigabytes.
constexpr int kMaxPrecision = 999;
// Significant digits for general formatting of double and float. They set where scientific
// notation starts and how far a value is rounded before a custom pattern is applied.
constexpr int kDoubleGeneralDigits = 15;
constexpr int kFloatGeneralDigits = 7;
constexpr int kDefaultFixedDigits = 2;
constexpr int kDefaultExponentDigits = 6;

struct StandardFormat {
    char letter = 'G';
    int precision = -1;  // -1 when the specifier has no digits
};

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A letter followed only by digits is a standard specifier; anything else is
// a custom pattern.
std::optional<StandardFormat> ParseStandard(std::string_view format) {
    // An empty specifier means general format without a precision, the defaults of StandardFormat.
    if (format.empty()) return StandardFormat{};
    if (!IsAsciiLetter(format.front())) return std::nullopt;
    const auto digits = format.substr(1);
    // A lone letter passes, as there are no digits to fail; "0.00" and "F2x" fall through to
    // custom patterns.
    if (!std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) return std::nullopt;
    StandardFormat result{format.front(), -1};
    if (!digits.empty()) {
        // Limiting the length first keeps the sum below from overflowing. Leading zeros count too,
        // so "F0002" is refused.
        if (digits.size() > 3) throw FormatError("Format precision is too large.");
        result.precision = 0;
        for (const char c : digits) result.precision = result.precision * 10 + (c - '0');
        if (result.precision > kMaxPrecision) throw FormatError("Format precision is too large.");
    }
    return result;
}

[[noreturn]] void ThrowBadSpecifier(std::string_view format) {
    throw FormatError("Format specifier was invalid: '" + std::string(format) + "'.");
}

// Writes `count` integer digits from the highest down. The count may exceed the stored digits, as
// DigitAt supplies zeros on both sides. With grouping, a comma follows each position divisible by
// three except the units: 1234567 gets one after positions 6 and 3, giving 1,234,567.
void AppendIntegerDigits(std::string& out, const DecimalNumber& number, int count, bool grouping) {
    for (int position = count - 1; position >= 0; --position) {
        out += number.DigitAt(position);
        if (grouping && position > 0 && position % 3 == 0) out += ',';
    }
}

void AppendFixed(std::string& out, const DecimalNumber& number, int precision, bool grouping) {
    // At least one integer digit, so that 0.5 starts with "0".
    const int integerDigits = std::max(1, number.scale);
    AppendIntegerDigits(out, number, integerDigits, grouping);
    if (precision <= 0) return;
    out += '.';
    for (int i = 1; i <= precision; ++i) out += number.DigitAt(-i);
}

void AppendExponent(std::string& out, char letter, int exponent, int minDigits) {
    out += letter;
    out += exponent < 0 ? '-' : '+';
    const std::string digits = std::to_string(std::abs(exponent));
    // Pads the exponent to a minimum width: 5 with three digits gives "+005". Longer exponents are
    // not cut.
    out.append(static_cast<std::size_t>(std::max(0, minDigits - static_cast<int>(digits.size()))), '0');
    out += digits;
}

std::string FormatFixed(DecimalNumber number, int precision, bool grouping) {
    // Must come before the sign test: -0.001 with two digits rounds to zero and prints as "0.00"
    // without a minus.
    number.RoundToFraction(precision);
    std::string out;
    if (number.ShowsSign()) out += '-';
    AppendFixed(out, number, precision, grouping);
    return out;
}

std::string FormatPercent(DecimalNumber number, int precision) {
    // Multiplies by 100 exactly by moving the decimal point, before rounding: 0.125 with no
    // fraction digits becomes 12.5 and then "13 %". Zero keeps its scale of 0.
    if (!number.IsZero()) number.scale += 2;
    std::string out = FormatFixed(std::move(number), precision, true);
    out += " %";
    return out;
}

std::string FormatScientific(DecimalNumber number, int precision, char letter) {
    // One digit stands before the point, hence precision + 1. For 1234.5 and precision 2 the
    // digits become "123", printed as 1.23E+003.
    number.RoundToSignificant(precision + 1);
    std::string out;
    if (number.ShowsSign()) out += '-';
    out += number.IsZero() ? '0' : number.digits.front();
    if (precision > 0) {
        out += '.';
        for (int i = 1; i <= precision; ++i) {
            out += i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(i)] : '0';
        }
    }
    // The scale counts from a point before the first digit, the printed exponent from one after
    // it, so they differ by one. It is read after rounding, which may have raised it.
    AppendExponent(out, letter, number.IsZero() ? 0 : number.scale - 1, 3);
    return out;
}

// Fixed notation unless the exponent falls outside [-5, maxDigits), which is
// where general formatting switches to scientific notation.
std::string FormatGeneral(const DecimalNumber& number, int maxDigits, char exponentLetter) {
    std::string out;
    if (number.IsZero()) return "0";
    if (number.negative) out += '-';
    const int count = static_cast<int>(number.digits.size());
    // The exponent is scale - 1, so 0.0001 with scale -3 stays fixed and 0.00001 with scale -4
    // prints as 1E-05. Callers round beforehand; nothing is rounded here.
    if (number.scale > maxDigits || number.scale < -3) {
        out += number.digits.front();
        if (count > 1) {
            out += '.';
            out.append(number.digits, 1);
        }
        AppendExponent(out, exponentLetter, number.scale - 1, 2);
        return out;
    }
    if (number.scale <= 0) {
        out += "0.";
        // The negative scale is the number of zeros after the point: "12" with scale -3 prints as
        // 0.00012.
        out.append(static_cast<std::size_t>(-number.scale), '0');
        out += number.digits;
        return out;
    }
    // The scale is the integer digit count, so "12" with scale 4 prints as 1200. Digits beyond it,
    // if there are some, form the fraction.
    AppendIntegerDigits(out, number, number.scale, false);
    if (count > number.scale) {
        out += '.';
        out.append(number.digits, static_cast<std::size_t>(number.scale));
    }
    return out;
}

char ExponentLetter(char letter) {
    return letter == 'g' || letter == 'r' ? 'e' : 'E';
}

std::string FormatFloating(double value, bool isFloat, std::string_view format) {
    // Non-finite values are settled first because DecimalNumber cannot hold them. Their specifier
    // is therefore not examined, and a bad one does not throw.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const int generalDigits = isFloat ? kFloatGeneralDigits : kDoubleGeneralDigits;
    const auto standard = ParseStandard(format);
    if (!standard) {
        DecimalNumber number = DecimalNumber::Exact(value);
        // Limits the exact expansion, which for 0.1 runs to dozens of digits, to those the type
        // represents reliably, so a long pattern does not show binary residue.
        number.RoundToSignificant(generalDigits);
        return text::FormatCustom(number, format);
    }
    const char letter = standard->letter;
    const int precision = standard->precision;
    switch (letter) {
        case 'G':
        case 'g':
        case 'R':
        case 'r': {
            // "G0" is treated like plain "G", and a precision after "R" is ignored; both go on to
            // the shortest digits.
            if (precision > 0 && letter != 'R' && letter != 'r') {
                DecimalNumber number = DecimalNumber::Exact(value);
                number.RoundToSignificant(precision);
                return FormatGeneral(number, precision, ExponentLetter(letter));
            }
            // Casting back to float loses nothing, as the value was widened from one, and it
            // selects the overload that gives 0.1 for 0.1f.
            const DecimalNumber number =
                isFloat ? DecimalNumber::Shortest(static_cast<float>(value)) : DecimalNumber::Shortest(value);
            // Shortest digits can outnumber the general limit. Raising the limit to their count
            // keeps 1234567890123456 in fixed notation, while 1e15 with its single digit still
            // prints as 1E+15.
            const int maxDigits = std::max(static_cast<int>(number.digits.size()), generalDigits);
            return FormatGeneral(number, maxDigits, ExponentLetter(letter));
        }
        case 'F':
        case 'f':
            return FormatFixed(DecimalNumber::Exact(value), precision < 0 ? kDefaultFixedDigits : precision, false);
        case 'N':
        case 'n':
            return FormatFixed(DecimalNumber::Exact(value), precision < 0 ? kDefaultFixedDigits : precision, true);
        case 'P':
        case 'p':
            return FormatPercent(DecimalNumber::Exact(value), precision < 0 ? kDefaultFixedDigits : precision);
        case 'E':
        case 'e':
            return FormatScientific(DecimalNumber::Exact(value), precision < 0 ? kDefaultExponentDigits : precision,
                                    letter);
        // Letters that suit integers alone, such as D and X, end here for floating-point values.
        default:
            ThrowBadSpecifier(format);
    }
}

std::string FormatHex(std::uint64_t magnitude, bool negative, int byteWidth, int precision, bool upper) {
    // Rebuilds the two's complement bits from the magnitude, then cuts them to the argument's own
    // size: -1 in four bytes gives FFFFFFFF, not sixteen digits. Eight bytes skip the mask because
    // a shift by 64 is undefined.
    std::uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    if (byteWidth < 8) bits &= (std::uint64_t{1} << (8 * byteWidth)) - 1;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Runs at least once so that zero prints as "0". Digits come out lowest first, so padding
    // appended before the reversal ends up in front.
    do {
        out += alphabet[bits & 0xF];
        bits >>= 4;
    } while (bits != 0);
    if (precision > static_cast<int>(out.size())) {
        out.append(static_cast<std::size_t>(precision) - out.size(), '0');
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

std::string ToString(double value, std::string_view format) {
    return FormatFloating(value, false, format);
}

std::string ToString(float value, std::string_view format) {
    // Widening to double is exact; the flag preserves the fact that the digits must be chosen for
    // a float.
    return FormatFloating(static_cast<double>(value), true, format);
}

namespace text {

// Takes sign and magnitude apart so the full unsigned 64-bit range and the lowest signed value
// both fit. byteWidth matters just for hexadecimal.
std::string FormatInteger(std::uint64_t magnitude, bool negative, int byteWidth, std::string_view format) {
    const DecimalNumber number = DecimalNumber::Integer(magnitude, negative);
    const auto standard = ParseStandard(format);
    if (!standard) return text::FormatCustom(number, format);
    const int precision = standard->precision;
    switch (standard->letter) {
        case 'G':
        case 'g':
        case 'R':
        case 'r':
            // An explicit precision can bring scientific notation: 1234 with "G2" rounds to 1200,
            // whose scale 4 exceeds 2, and prints as 1.2E+03.
            if (precision > 0) {
                DecimalNumber rounded = number;
                rounded.RoundToSignificant(precision);
                return FormatGeneral(rounded, precision, ExponentLetter(standard->letter));
            }
            // Integers never switch to scientific notation by default.
            return FormatGeneral(number, std::max(number.scale, 1), 'E');
        case 'D':
        case 'd': {
            std::string out = negative ? "-" : "";
            // For an integer the scale is its digit count, and 1 covers zero. The precision is a
            // minimum that excludes the sign, so -42 with "D5" prints as -00042.
            const int count = std::max({1, number.scale, precision});
            AppendIntegerDigits(out, number, count, false);
            return out;
        }
        case 'X':
        case 'x':
            return FormatHex(magnitude, negative, byteWidth, precision, standard->letter == 'X');
        case 'F':
        case 'f':
            return FormatFixed(number, precision < 0 ? kDefaultFixedDigits : precision, false);
        case 'N':
        case 'n':
            return FormatFixed(number, precision < 0 ? kDefaultFixedDigits : precision, true);
        case 'P':
        case 'p':
            return FormatPercent(number, precision < 0 ? kDefaultFixedDigits : precision);
        case 'E':
        case 'e':
            return FormatScientific(number, precision < 0 ? kDefaultExponentDigits : precision, standard->letter);
        default:
            ThrowBadSpecifier(format);
    }
}

}  // namespace text
}  // namespace resident::host

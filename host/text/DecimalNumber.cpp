/*
 * Turns binary numbers into normalized decimal digit strings and rounds them there. The factories
 * let std::to_chars produce the text of the magnitude, then hand it to FromChars with the sign
 * kept apart. FromChars strips zeros at both ends and sets the scale. The rounding methods then
 * cut and carry on those digits, restoring the no-trailing-zeros form before they return, which
 * IsZero and the formatters rely on.
 */
#include "host/text/DecimalNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

namespace resident::host::text {
namespace {

// Largest fixed expansion: 309 integer digits, the point, 1074 fraction digits.
constexpr std::size_t kFixedBufferSize = 1400;

// Dropping trailing zeros leaves scale alone, because the digits sit behind an implied leading
// point: "1200" with scale 4 becomes "12" with scale 4, still 1200. An emptied string is zero,
// whose scale is kept at 0.
void StripTrailingZeros(DecimalNumber& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    if (number.digits.empty()) number.scale = 0;
}

// Parses the plain digits of to_chars output ("123.450" or "1.2345e+02").
DecimalNumber FromChars(std::string_view text, bool negative) {
    DecimalNumber number;
    number.negative = negative;
    // Counts digits before the point, leading zeros included; the scale computation below takes
    // those zeros off again.
    int integerDigits = 0;
    bool seenPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenPoint) ++integerDigits;
            number.digits.push_back(c);
        } else {
            break;
        }
    }
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        // std::from_chars accepts a minus sign but not a plus, so the plus has to be skipped
        // first.
        if (i < text.size() && text[i] == '+') ++i;
        std::from_chars(text.data() + i, text.data() + text.size(), exponent);
    }
    const auto firstNonZero = number.digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        number.digits.clear();
        number.scale = 0;
        return number;
    }
    number.digits.erase(0, firstNonZero);
    // Each leading zero removed moves the first digit one place right. "0.0012" has one integer
    // digit and three leading zeros, so the scale is 1 - 3 = -2 and the digits are "12".
    // "1.2345e+02" gives 1 - 0 + 2 = 3.
    number.scale = integerDigits - static_cast<int>(firstNonZero) + exponent;
    StripTrailingZeros(number);
    return number;
}

// Number of fraction digits in the exact decimal expansion: a value m x 2^-k
// with m odd has exactly k of them.
int ExactFractionDigits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // Exponent of a subnormal, which has no implicit leading bit. Normal values get that bit added
    // and use the biased exponent less 1075, the bias of 1023 plus the 52 mantissa bits.
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (mantissa == 0) return 0;
    // Moving the trailing zero bits into the exponent makes the mantissa odd. For 0.375 the
    // mantissa is 3 x 2^51 with exponent -54, which becomes 3 x 2^-3, so three fraction digits.
    exponent += std::countr_zero(mantissa);
    return std::max(0, -exponent);
}

}  // namespace

// Needs a finite value. Asking for as many fraction digits as the expansion has leaves to_chars
// nothing to round, so later rounding starts from the true value.
DecimalNumber DecimalNumber::Exact(double value) {
    std::array<char, kFixedBufferSize> buffer{};
    const double magnitude = std::fabs(value);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed,
                                      ExactFractionDigits(magnitude));
    return FromChars(std::string_view(buffer.data(), result.ptr), std::signbit(value));
}

DecimalNumber DecimalNumber::Shortest(double value) {
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::scientific);
    return FromChars(std::string_view(buffer.data(), result.ptr), std::signbit(value));
}

// Kept apart from the double overload because the shortest digits depend on the type: 0.1f gives
// "1" here, but widened to double it would need 0.10000000149011612.
DecimalNumber DecimalNumber::Shortest(float value) {
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::scientific);
    return FromChars(std::string_view(buffer.data(), result.ptr), std::signbit(value));
}

DecimalNumber DecimalNumber::Integer(std::uint64_t magnitude, bool negative) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    return FromChars(std::string_view(buffer.data(), result.ptr), negative);
}

void DecimalNumber::RoundToFraction(int fractionDigits) {
    // Number of stored digits that survive. It can be negative when the cut lies left of the first
    // digit; the value is then below a tenth of the rounding unit and becomes zero.
    const long keep = static_cast<long>(scale) + fractionDigits;
    if (keep >= static_cast<long>(digits.size())) return;
    if (keep < 0) {
        digits.clear();
        scale = 0;
        return;
    }
    // The digits are exact, so a first dropped digit of 5 or more means the
    // value is at or past the midpoint: round the magnitude up.
    const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    // Nines that carry become zeros and are dropped. Rounding 19.96 to one place keeps "199",
    // drops both nines and raises the 1, giving "2" with scale 2, which is 20. If nothing is left,
    // the carry makes a new leading 1 one place higher, as when 0.6 rounds to 1.
    if (roundUp) {
        while (!digits.empty() && digits.back() == '9') digits.pop_back();
        if (digits.empty()) {
            digits.push_back('1');
            ++scale;
        } else {
            ++digits.back();
        }
    }
    // Cutting can expose zeros even without a carry: 1.004 to two places keeps "100", which must
    // become "1".
    StripTrailingZeros(*this);
}

void DecimalNumber::RoundToSignificant(int significantDigits) {
    if (digits.empty()) return;
    // The first digit stands at scale - 1, so this fraction count keeps exactly the wanted number
    // of digits. For 1234 to two digits it is 2 - 4 = -2, giving 1200.
    RoundToFraction(significantDigits - scale);
}

char DecimalNumber::DigitAt(int position) const {
    // In 123.45 the scale is 3, so position 0 maps to index 2 ('3') and position -1 to index 3
    // ('4').
    const long index = static_cast<long>(scale) - 1 - position;
    if (index < 0 || index >= static_cast<long>(digits.size())) return '0';
    return digits[static_cast<std::size_t>(index)];
}

}  // namespace resident::host::text

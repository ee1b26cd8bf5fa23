#pragma once

#include <cstdint>
#include <string>

namespace resident::host::text {

// A finite number as a decimal digit string: value = 0.digits x 10^scale.
// Digits carry no leading or trailing zeros, so zero is an empty string. The
// number formatters work on this form so every rounding decision is made on
// decimal digits, never on binary floating point.
struct DecimalNumber {
    std::string digits;
    int scale = 0;
    bool negative = false;

    bool IsZero() const { return digits.empty(); }
    // Formatted output drops the sign of a value that rounded to zero.
    bool ShowsSign() const { return negative && !digits.empty(); }

    // The exact decimal expansion of the binary value (a double has at most
    // 767 significant digits, so this is always finite).
    static DecimalNumber Exact(double value);
    // The shortest digits that parse back to the same value.
    static DecimalNumber Shortest(double value);
    static DecimalNumber Shortest(float value);
    static DecimalNumber Integer(std::uint64_t magnitude, bool negative);

    // Rounds half away from zero so that at most `fractionDigits` digits
    // remain after the decimal point (a negative count rounds to tens, ...).
    void RoundToFraction(int fractionDigits);
    void RoundToSignificant(int significantDigits);

    // The digit at integer position `position` (0 = units) or fractional
    // position -1, -2, ...; zero outside the stored digits.
    char DigitAt(int position) const;
};

}  // namespace resident::host::text

#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace resident {

// Numeric formatting with en-US conventions: standard specifiers G, R, F, N, P, E, D, X (letter
// plus optional precision) and custom patterns of '#', '0', '.', ',', '%', quoted literals and
// ';' sections. Malformed specifiers throw host::FormatError.
//
// Floating point rounding is decided on the exact decimal expansion of the
// binary value, halves away from zero. Custom patterns first reduce a double
// to 15 significant digits (a float to 7), so 1.005 formatted with "0.00"
// gives "1.01" while "F2" gives "1.00". Percent is "n %" with a space.
// A negative value that rounds to zero prints without its sign, and special
// values print as "NaN", "Infinity" and "-Infinity" whatever the format.
namespace host {

std::string ToString(double value, std::string_view format = {});
std::string ToString(float value, std::string_view format = {});

namespace text {

// `byteWidth` is the size of the original integer type; hexadecimal output of
// negative values shows that many bytes of two's complement.
std::string FormatInteger(std::uint64_t magnitude, bool negative, int byteWidth, std::string_view format);

template <class T>
concept FormattableInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <FormattableInteger T>
std::string FormatInteger(T value, std::string_view format) {
    using Unsigned = std::make_unsigned_t<T>;
    const bool negative = value < 0;
    // Negating in the unsigned type keeps the minimum value well defined.
    const auto magnitude =
        negative ? static_cast<Unsigned>(Unsigned{0} - static_cast<Unsigned>(value)) : static_cast<Unsigned>(value);
    return FormatInteger(static_cast<std::uint64_t>(magnitude), negative, static_cast<int>(sizeof(T)), format);
}

}  // namespace text

template <text::FormattableInteger T>
std::string ToString(T value, std::string_view format = {}) {
    return text::FormatInteger(value, format);
}

}  // namespace host

}  // namespace resident

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace resident {

// Conversions between the UTF-8 the system stores and UTF-16, the unit in
// which the system's texts count their lengths and widths. Invalid input never throws: ill-formed
// UTF-8 and unpaired surrogates turn into U+FFFD.
namespace host {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Length in UTF-16 code units: a character outside the BMP counts two.
std::size_t Utf16Length(std::string_view utf8) noexcept;

}  // namespace host

}  // namespace resident

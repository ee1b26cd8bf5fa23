#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the UTF-8 the system stores and the UTF-16 the managed
// side measured strings in. Invalid input never throws: ill-formed UTF-8 and
// unpaired surrogates turn into U+FFFD.
namespace host {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Length in UTF-16 code units, i.e. what the managed String.Length reported.
std::size_t Utf16Length(std::string_view utf8) noexcept;

}  // namespace host

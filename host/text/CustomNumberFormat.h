#pragma once

#include <string>
#include <string_view>

#include "host/text/DecimalNumber.h"

namespace resident::host::text {

// Custom numeric patterns: '#' and '0' digit placeholders, '.', ',' (grouping
// between placeholders, division by 1000 right before the point), '%', quoted
// or backslash-escaped literals, and up to three ';' sections (positive,
// negative, zero). Other characters are copied as they are. `value` should
// already carry the significant digits the caller wants the pattern to see.
std::string FormatCustom(const DecimalNumber& value, std::string_view format);

}  // namespace resident::host::text

#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

// Invariant-culture number parsing: '.' is the only decimal separator and the
// process locale never matters. Leading and trailing ASCII white space and a
// leading '+' or '-' are accepted; anything else left over fails the parse.
// On failure the output is left untouched.
namespace host {

bool TryParseInt(std::string_view text, int& value) noexcept;
bool TryParseInt64(std::string_view text, std::int64_t& value) noexcept;
bool TryParseUInt64(std::string_view text, std::uint64_t& value) noexcept;
// Also accepts exponents ("1.5e3") and "Infinity"/"-Infinity"/"NaN" in any
// case. Values too large for a double give an infinity and tiny ones zero,
// rather than failing.
bool TryParseDouble(std::string_view text, double& value) noexcept;
bool TryParseFloat(std::string_view text, float& value) noexcept;

}  // namespace host

}  // namespace resident

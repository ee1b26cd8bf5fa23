#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

// Outside text becomes JSON only through these, so what a document may hold
// (its nesting, the range of its numbers) is decided in one place. Numbers
// beyond the range of a double are malformed text here.
namespace host::json {

// How deep arrays and objects may nest in a document from outside.
inline constexpr std::size_t kMaxDepth = 256;

// Throws InvalidDataError "<document>: not valid JSON (<the parser's account>)",
// or "<document>: nested deeper than 256 levels".
nlohmann::json Parse(std::string_view text, std::string_view document);
// Nothing for malformed text.
std::optional<nlohmann::json> TryParse(std::string_view text);
bool IsValid(std::string_view text);

}  // namespace host::json

}  // namespace resident

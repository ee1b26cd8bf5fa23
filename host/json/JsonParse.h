#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

// Outside text becomes JSON only through these, so what a document may hold
// (its nesting, the range of its numbers) is decided in one place. Numbers
// beyond the range of a double are malformed text here.
namespace host::json {

// Throws InvalidDataError "<document>: not valid JSON (<the parser's account>)".
nlohmann::json Parse(std::string_view text, std::string_view document);
// Nothing for malformed text.
std::optional<nlohmann::json> TryParse(std::string_view text);
bool IsValid(std::string_view text);

}  // namespace host::json

}  // namespace resident

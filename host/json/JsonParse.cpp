#include "host/json/JsonParse.h"

#include <string>

#include "host/Errors.h"

namespace resident::host::json {

nlohmann::json Parse(std::string_view text, std::string_view document) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // The parser also throws out_of_range, for a number beyond double.
        throw InvalidDataError(std::string(document) + ": not valid JSON (" + e.what() + ")");
    }
}

// Both go through Parse, so a limit set there holds for every reader.
std::optional<nlohmann::json> TryParse(std::string_view text) {
    try {
        return Parse(text, {});
    } catch (const InvalidDataError&) {
        return std::nullopt;
    }
}

bool IsValid(std::string_view text) {
    return TryParse(text).has_value();
}

}  // namespace resident::host::json

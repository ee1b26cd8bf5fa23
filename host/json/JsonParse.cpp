#include "host/json/JsonParse.h"

#include <algorithm>
#include <string>

#include "host/Errors.h"

namespace resident::host::json {
namespace {

// The deepest nesting of arrays and objects in `text`, stopping early once
// past `limit`; brackets inside strings do not count.
std::size_t NestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

nlohmann::json Parse(std::string_view text, std::string_view document) {
    // Readers above walk a document recursively: the depth is bounded here,
    // before anything is built, so no document can exhaust the stack.
    if (NestingDepth(text, kMaxDepth) > kMaxDepth)
        throw InvalidDataError(std::string(document) + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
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

#include "host/json/JsonDocument.h"

#include "host/json/JsonParse.h"

namespace resident::host::json {

Document::Document(std::string_view text, std::string_view name, Rules rules)
    : json_(Parse(text, name)), root_(json_, name, rules) {}

}  // namespace resident::host::json

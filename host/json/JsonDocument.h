#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "host/json/JsonReader.h"

namespace resident {

namespace host::json {

// A JSON text parsed (through Parse) together with the reader of its top
// level; malformed text throws InvalidDataError naming the document.
class Document {
public:
    Document(std::string_view text, std::string_view name, Rules rules = {});
    // The reader points into the parsed value: a document stays where it was made.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const nlohmann::json& value() const { return json_; }
    const Reader& root() const { return root_; }
    const Reader* operator->() const { return &root_; }

private:
    nlohmann::json json_;
    Reader root_;
};

}  // namespace host::json

}  // namespace resident

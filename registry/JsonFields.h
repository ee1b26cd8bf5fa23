#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/text/IgnoreCase.h"

namespace resident {

// Reads the members of one JSON object into record fields by name, ignoring
// letter case in the member names. Members the record does not name are
// ignored and missing ones leave the field as it was, so a record starts from
// its defaults and takes what the text has. A member of the wrong kind throws
// host::InvalidDataError naming it.
class JsonFields {
public:
    // Parses `text`; malformed text, or a value that is not an object,
    // throws host::InvalidDataError.
    explicit JsonFields(std::string_view text);
    // Reads an object the caller keeps alive while this reader is used.
    explicit JsonFields(const nlohmann::json& object);
    explicit JsonFields(nlohmann::json&& object) = delete;
    JsonFields(const JsonFields&) = delete;
    JsonFields& operator=(const JsonFields&) = delete;

    static nlohmann::json Parse(std::string_view text);

    void Read(std::string_view name, std::string& field) const;
    // JSON null reads as none.
    void Read(std::string_view name, std::optional<std::string>& field) const;
    void Read(std::string_view name, bool& field) const;
    void Read(std::string_view name, std::int32_t& field) const;
    void Read(std::string_view name, std::int64_t& field) const;
    void Read(std::string_view name, std::vector<std::string>& field) const;
    void Read(std::string_view name, std::optional<std::vector<std::string>>& field) const;
    // A null member leaves the map empty rather than none: records that carry
    // a map always have one.
    void Read(std::string_view name, std::shared_ptr<std::map<std::string, std::string>>& field) const;

    // Writes none as JSON null.
    static nlohmann::json ToJson(const std::optional<std::string>& value);
    static nlohmann::json ToJson(const std::optional<std::vector<std::string>>& value);

private:
    const nlohmann::json* Find(std::string_view name) const;
    [[noreturn]] static void Fail(std::string_view name, std::string_view expected);

    void Index(const nlohmann::json& object);

    nlohmann::json owned_;
    host::IgnoreCaseMap<const nlohmann::json*> members_;
};

}  // namespace resident

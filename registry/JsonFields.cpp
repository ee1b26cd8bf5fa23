/*
 * Indexes the members of one JSON object by name and copies the requested ones into typed record
 * fields. The index holds pointers, not copies: into owned_ when the reader parsed the text
 * itself, into the caller's object otherwise. Every Read starts with Find and returns at once when
 * the member is absent. Kind and range checks come before the assignment, so a Read that throws
 * leaves its field as it was.
 */
#include "registry/JsonFields.h"

#include "host/Errors.h"

namespace resident {

// Parsed into owned_ first and indexed from there, since members_ keeps addresses that must stay
// valid as long as the reader.
JsonFields::JsonFields(std::string_view text) : owned_(Parse(text)) { Index(owned_); }

JsonFields::JsonFields(const nlohmann::json& object) { Index(object); }

void JsonFields::Index(const nlohmann::json& object) {
    if (!object.is_object()) throw host::InvalidDataError("JSON record is not an object");
    // Of two members that differ only in case, the later one wins, as a
    // field-by-field reader that assigns each in turn would leave it.
    for (const auto& [key, value] : object.items()) members_.insert_or_assign(key, &value);
}

nlohmann::json JsonFields::Parse(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Turns the library's exception into the error type the other checks here throw, so
        // callers handle one type for bad data.
        throw host::InvalidDataError(std::string("malformed JSON: ") + e.what());
    }
}

const nlohmann::json* JsonFields::Find(std::string_view name) const {
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : it->second;
}

void JsonFields::Fail(std::string_view name, std::string_view expected) {
    throw host::InvalidDataError(std::string("JSON member \"").append(name).append("\" is not ").append(expected));
}

void JsonFields::Read(std::string_view name, std::string& field) const {
    const auto* value = Find(name);
    if (!value) return;
    // A plain string cannot hold none, so null becomes the empty string here, while the optional
    // overload resets its field.
    if (value->is_null()) {
        field.clear();
        return;
    }
    if (!value->is_string()) Fail(name, "a string");
    field = value->get<std::string>();
}

void JsonFields::Read(std::string_view name, std::optional<std::string>& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (value->is_null()) {
        field.reset();
        return;
    }
    if (!value->is_string()) Fail(name, "a string");
    field = value->get<std::string>();
}

void JsonFields::Read(std::string_view name, bool& field) const {
    const auto* value = Find(name);
    if (!value) return;
    // No null branch as in the string overloads: null is not a boolean, so it throws like any
    // other wrong kind. The integer overloads do the same.
    if (!value->is_boolean()) Fail(name, "a boolean");
    field = value->get<bool>();
}

void JsonFields::Read(std::string_view name, std::int32_t& field) const {
    const auto* value = Find(name);
    if (!value) return;
    // True for signed and unsigned integers but not for floating-point values, so 3.0 is refused
    // although it is whole.
    if (!value->is_number_integer()) Fail(name, "an integer");
    auto wide = value->get<std::int64_t>();
    // The unsigned test catches values that wrap when read as signed: 18446744073709551615 becomes
    // -1 in wide and would pass the range check alone.
    if (wide < INT32_MIN || wide > INT32_MAX || (value->is_number_unsigned() && value->get<std::uint64_t>() > INT32_MAX))
        Fail(name, "a 32-bit integer");
    field = static_cast<std::int32_t>(wide);
}

void JsonFields::Read(std::string_view name, std::int64_t& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (!value->is_number_integer()) Fail(name, "an integer");
    // Checked before the signed read, where 9223372036854775808 would wrap to a negative number. A
    // value stored as signed already fits.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        Fail(name, "a 64-bit integer");
    field = value->get<std::int64_t>();
}

namespace {

std::vector<std::string> StringList(std::string_view name, const nlohmann::json& value) {
    if (!value.is_array()) throw host::InvalidDataError(std::string("JSON member \"").append(name).append("\" is not a list"));
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        // A null entry is refused too, unlike a null value in a string map, which reads as empty
        // text.
        if (!item.is_string())
            throw host::InvalidDataError(std::string("JSON member \"").append(name).append("\" holds a non-string"));
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

void JsonFields::Read(std::string_view name, std::vector<std::string>& field) const {
    const auto* value = Find(name);
    if (!value) return;
    field = value->is_null() ? std::vector<std::string>{} : StringList(name, *value);
}

void JsonFields::Read(std::string_view name, std::optional<std::vector<std::string>>& field) const {
    const auto* value = Find(name);
    if (!value) return;
    if (value->is_null()) {
        field.reset();
        return;
    }
    field = StringList(name, *value);
}

void JsonFields::Read(std::string_view name, std::shared_ptr<std::map<std::string, std::string>>& field) const {
    const auto* value = Find(name);
    if (!value) return;
    auto map = std::make_shared<std::map<std::string, std::string>>();
    if (!value->is_null()) {
        if (!value->is_object()) Fail(name, "an object");
        // These keys are data, not field names: they keep their letter case, so "A" and "a" stay
        // two entries.
        for (const auto& [key, item] : value->items()) {
            if (!item.is_string() && !item.is_null()) Fail(name, "a map of strings");
            (*map)[key] = item.is_null() ? std::string() : item.get<std::string>();
        }
    }
    field = std::move(map);
}

// None becomes null and an empty string stays "", so the optional Read restores the same state
// from what is written here.
nlohmann::json JsonFields::ToJson(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json JsonFields::ToJson(const std::optional<std::vector<std::string>>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace resident

#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

namespace host::json {

enum class Keys {
    Exact,
    // The configuration records' rule, as the platform maps JSON onto a record:
    // a member spelt exactly as asked wins; failing that, one that differs only
    // in ASCII letter case. Of several such, the last in the object's member
    // order (byte order of the names) is taken, as assigning each in turn would
    // leave the field.
    IgnoreCase,
};

// The member `name` of `object`, or null when there is none or `object` is not an object.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name, Keys keys);

}  // namespace host::json

}  // namespace resident

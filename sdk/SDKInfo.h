#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace resident {

// The string tables the SDK contracts pass (role data, order data, advert settings).
using SDKInfo = std::map<std::string, std::string, std::less<>>;
// The properties of an analytics event: a JSON object, so numbers keep their type.
using SDKEventProperties = nlohmann::json;

}  // namespace resident

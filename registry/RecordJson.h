#pragma once

#include "host/json/JsonReader.h"

namespace resident {

// How the configuration records read their JSON, as the platform's reader maps
// a text onto a record: member names ignore letter case, and null gives the
// field's empty value (a number or a boolean cannot be null).
inline constexpr host::json::Rules kRecordJsonRules{host::json::Keys::IgnoreCase, host::json::Null::Empty};

}  // namespace resident

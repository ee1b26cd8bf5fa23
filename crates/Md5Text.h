#pragma once

#include <string>
#include <string_view>

#include "host/json/JsonReader.h"

namespace resident::crates {

// The member `name` of a version-file or manifest entry: an MD5 written as 32
// lower-case hexadecimal digits. Anything else throws host::InvalidDataError.
std::string ReadMd5(const host::json::Reader& entry, std::string_view name);

}  // namespace resident::crates

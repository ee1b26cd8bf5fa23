#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace resident {

// Typed member reads for the package's JSON formats; every fault is a
// host::InvalidDataError that names the document and the member.
namespace crates::json_read {

nlohmann::json Document(std::string_view text, std::string_view what);
std::string String(const nlohmann::json& object, std::string_view key, std::string_view what);
std::int64_t Integer(const nlohmann::json& object, std::string_view key, std::string_view what);
const nlohmann::json& Array(const nlohmann::json& object, std::string_view key, std::string_view what);
// A lower-case 32-digit hex MD5.
std::string Md5(const nlohmann::json& object, std::string_view key, std::string_view what);

}  // namespace crates::json_read

}  // namespace resident

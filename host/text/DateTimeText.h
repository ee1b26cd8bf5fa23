#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace resident {

// Date-time text in the forms the system writes into logs, save data and
// requests. "Local" means the process's time zone (TZ), as DateTime.Now is.
namespace host {

using SystemTime = std::chrono::system_clock::time_point;

// Round-trip form of a local time, seven fraction digits and the local UTC
// offset: "2026-12-23T05:27:07.1234567+08:00". The fraction is truncated to
// 100 ns ticks, never rounded up into the next second.
std::string FormatIso8601Local(SystemTime time);
std::string NowIso8601Local();

// Parses "yyyy-MM-ddTHH:mm:ss", an optional '.' with 1 to 7 fraction digits,
// then "Z" or "+hh:mm"/"-hh:mm". Returns the instant, or nullopt when the
// text is malformed, out of range, or carries no offset (such a time would be
// ambiguous).
std::optional<SystemTime> ParseIso8601(std::string_view text);

// "yyyy-MM-dd HH:mm:ss" in local time.
std::string FormatLocalDateTime(SystemTime time);
std::string NowLocalDateTime();

}  // namespace host

}  // namespace resident

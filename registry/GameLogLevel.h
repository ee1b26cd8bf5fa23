#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

// Verbosity of the resident logging; higher is more verbose.
enum class GameLogLevel : std::int32_t {
    None = 0,
    Exception = 1,
    Error = 2,
    Warning = 3,
    Debug = 4,
    Info = 5,
};

}  // namespace resident

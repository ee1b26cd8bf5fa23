#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace resident {

// Carried for the main logic.
struct GameFileVersion {
    std::optional<std::string> Name;
    std::optional<std::string> Ver;
    std::int64_t Size = 0;
};

}  // namespace resident

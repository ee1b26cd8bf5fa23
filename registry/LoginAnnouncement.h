#pragma once

#include <optional>
#include <string>

namespace resident {

// Carried for the main logic.
struct LoginAnnouncement {
    std::optional<std::string> Title;
    std::optional<std::string> Content;
};

}  // namespace resident

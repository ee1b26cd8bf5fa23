#pragma once

#include <string>

namespace resident {

// For the game logic's order handling; nothing resident fills it.
struct OrderResult {
    std::string transid;
    std::string code;
    std::string errmsg;
};

}  // namespace resident

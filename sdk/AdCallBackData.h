#pragma once

#include <string>

namespace resident {

// An advertising adapter's result, handed to the game logic's callback.
struct AdCallBackData {
    std::string AdSDK;
    bool IsSuccess = false;
    // The ticket of the advert that was shown.
    std::string Params;
};

}  // namespace resident

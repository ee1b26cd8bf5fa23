#pragma once

#include <cstdint>
#include <string>

namespace resident {

enum class PayCallbackState : std::int32_t { None = 0, PaySuccess = 1, PayFailure = 2, PayCancel = 3 };

// A payment adapter's result, handed to the game logic's callback.
struct PayCallBackData {
    std::string PaySDK;
    PayCallbackState State = PayCallbackState::None;
    // The adapter's result text.
    std::string Params;
};

}  // namespace resident

#pragma once

#include <cstdint>
#include <string>

namespace resident {

enum class LoginState : std::int32_t { None = 0, Success = 1, Fail = 2 };

// A login adapter's result, handed to the game logic's callback.
struct LoginCallBackData {
    std::string SDKName;
    // Free extra data; no resident adapter fills it.
    std::string Params;
    LoginState State = LoginState::None;
    std::string UID;
    std::string Account;
    std::string Token;
};

}  // namespace resident

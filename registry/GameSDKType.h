#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

// The kinds of platform SDK an adapter can serve.
enum class GameSDKType : std::int32_t {
    None = 0,
    Ad = 1,
    Payment = 2,
    Login = 3,
    Statistic = 4,
    WhatTheFuck = 9,
};

std::string_view ToString(GameSDKType type);

}  // namespace resident

#pragma once

#include <cstdint>

namespace resident {

// Which buttons a message box of the main logic offers.
enum class LoginMessageBoxButtonType : std::int32_t {
    确定取消 = 0,
    确定 = 1,
};

}  // namespace resident

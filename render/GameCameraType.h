#pragma once

#include <cstdint>

namespace resident {

// The role a camera declares in the camera stack.
enum class GameCameraType : std::int32_t { BaseCamera = 0, Overlay = 1 };

}  // namespace resident

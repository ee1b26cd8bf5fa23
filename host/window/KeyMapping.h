#pragma once

#include "host/input/Input.h"

namespace resident::host {

// The engine's key for an SDL key code, KeyCode::None for keys it does not know.
KeyCode KeyFromSdl(int sdlKey);

}  // namespace resident::host

#pragma once

#include "host/scene/Component.h"

namespace resident {

// Marks a scene's entry; it has no fields and no behaviour.
class GameEntry final : public host::Component {};

}  // namespace resident

#pragma once

#include "host/scene/SceneManager.h"

namespace resident::player {

// Registers the scenes that ship inside the player.
void RegisterBuiltInScenes(host::SceneManager& scenes);

}  // namespace resident::player

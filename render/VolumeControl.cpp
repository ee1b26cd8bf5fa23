#include "render/VolumeControl.h"

#include "registry/GameRegistry.h"

namespace resident {

void VolumeControl::Awake() {
    GameRegistry::VolumeControl = host::Ref<VolumeControl>(this);
}

// The effects read GrayAmount themselves; these are kept for the game logic that calls them.
void VolumeControl::TurnGray(float) {}
void VolumeControl::ScreenBlack(float) {}

}  // namespace resident

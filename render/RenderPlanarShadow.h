#pragma once

#include "host/scene/Component.h"

namespace resident::Game::Render {

// Marks an object for the planar-shadow content; it has no behaviour.
class RenderPlanarShadow final : public host::Component {};

}  // namespace resident::Game::Render

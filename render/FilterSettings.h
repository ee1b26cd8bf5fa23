#pragma once

#include <cstdint>

namespace resident::Game::Render {

enum class RenderQueueType { Opaque, Transparent };

// Which renderers a planar-shadow pass draws: a queue, scene-object layers
// and a rendering layer (counted from 1).
struct FilterSettings {
    Render::RenderQueueType RenderQueueType = Render::RenderQueueType::Opaque;
    std::int32_t LayerMask = -1;
    std::uint32_t RenderingLayerMask = 32;
};

}  // namespace resident::Game::Render

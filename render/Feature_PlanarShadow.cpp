/*
 * Queues nothing for the renderer; Create empties m_ScriptablePasses only when passes has entries.
 */
#include "render/Feature_PlanarShadow.h"

namespace resident::Game::Render {

void Feature_PlanarShadow::Create() {
    if (!passes.empty()) m_ScriptablePasses.clear();
}

void Feature_PlanarShadow::AddRenderPasses(host::CameraRenderer&, const host::RenderingData&) {}

}  // namespace resident::Game::Render

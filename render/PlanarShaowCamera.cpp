/*
 * Publishes the component as GameRegistry::ShadowCamera on waking, replacing any earlier
 * reference.
 */
#include "render/PlanarShaowCamera.h"

#include "host/graphics/RenderTexture.h"
#include "registry/GameRegistry.h"

namespace resident {

void PlanarShaowCamera::Awake() {
    GameRegistry::ShadowCamera = host::Ref<PlanarShaowCamera>(this);
}

}  // namespace resident

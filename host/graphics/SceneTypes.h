#pragma once

#include "host/graphics/Renderer.h"

namespace resident::host {

// Registers the scene's drawing, animation and collision components for
// templates: Camera, MeshRenderer's sorting, SpriteRenderer, ParticleSystem,
// ParticleSystemRenderer, Animation, SkeletonAnimation, BoxCollider2D. Runs
// when the library loads; calling it again is harmless.
void RegisterSceneTypes();

// The fields every renderer shares, for a type derived from Renderer that registers itself.
template <class Builder>
Builder& AddRendererFields(Builder& builder) {
    return builder.Field("sortingLayerID", &Renderer::sortingLayerID)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("renderingLayerMask", &Renderer::renderingLayerMask);
}

}  // namespace resident::host

#pragma once

#include <cstdint>

#include "host/scene/Component.h"

namespace resident::host {

class Camera;
class CommandList;
class Material;

// What the pipeline draws for a camera: a component that records its draws
// when asked. Renderers sort by sorting layer and sorting order within their
// render queue (see SortingCriteria), so a particle effect can sit between
// two canvases.
class Renderer : public Component {
public:
    int sortingLayerID = 0;
    int sortingOrder = 0;
    // Bits a render pass can filter on (FilteringSettings::renderingLayerMask).
    std::uint32_t renderingLayerMask = 1;
    // Drawn with; referenced, not owned. Renderers that have a default of
    // their own (sprites, particles) use it while this is null.
    Material* material = nullptr;

    // The material draws use, null when there is none.
    virtual const Material* drawMaterial() const { return material; }
    // The material's queue; a renderer without a material counts as opaque geometry.
    int renderQueue() const;
    // Whether there is anything to record this frame.
    virtual bool HasDraws() const { return drawMaterial() != nullptr; }
    // Records this renderer's draws for `camera`, with `overrideMaterial`
    // instead of its own material when given. What is recorded must stay valid
    // until the list is executed in the same camera's rendering.
    virtual void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace resident::host

#pragma once

#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"

namespace resident::host {

class Mesh;

// Draws a mesh with its scene object's transform: with the opaque geometry,
// or with the transparent geometry when the material's queue is transparent.
class MeshRenderer final : public Renderer {
public:
    Mesh* mesh = nullptr;  // referenced, not owned
    PropertyBlock properties;

    bool isTransparent() const;
    bool HasDraws() const override { return mesh && material; }
    void Record(CommandList& list, const Camera& camera, const Material* overrideMaterial) override;
};

}  // namespace resident::host

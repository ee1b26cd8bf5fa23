#pragma once

#include "host/graphics/PropertyBlock.h"
#include "host/scene/Component.h"

namespace resident::host {

class Material;
class Mesh;

// Draws a mesh with its scene object's transform: with the opaque geometry,
// or with the transparent geometry when the material's shader blends.
class MeshRenderer final : public Component {
public:
    Mesh* mesh = nullptr;          // referenced, not owned
    Material* material = nullptr;  // referenced, not owned
    PropertyBlock properties;

    bool isTransparent() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace resident::host

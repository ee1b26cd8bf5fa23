#pragma once

#include "host/math/Color.h"
#include "host/math/Matrix4.h"

namespace resident::host {

class CommandList;
class Material;
class Mesh;
class PropertyBlock;
class Sprite;

// The sprite path: a sprite drawn in the scene as a quad of its size in world
// units (pixels / pixelsPerUnit) placed around its pivot, sampling its rectangle
// of the texture, tinted by a colour. Sprite renderers and skeletons draw
// through it. The shader "Sprites/Default" reads _MainTex, _Color and _UVRect.
class SpriteDrawing {
public:
    static constexpr const char* kShaderName = "Sprites/Default";

    // The running engine's default sprite material (alpha blended, transparent queue).
    static Material& DefaultMaterial();
    // Fills `block` and records one draw of `sprite` with `objectToWorld`; the
    // block must live until the list is executed.
    static void Record(CommandList& list, const Sprite& sprite, const Matrix4& objectToWorld, Color color,
                       const Material& material, PropertyBlock& block);
    // The placement of the unit quad inside the object: size and pivot.
    static Matrix4 QuadMatrix(const Sprite& sprite);

private:
    static Mesh& Quad();
};

}  // namespace resident::host

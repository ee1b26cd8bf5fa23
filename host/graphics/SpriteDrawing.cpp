/*
 * Draws sprites as one shared unit quad, with size, pivot and texture region supplied per draw.
 * The shader source is registered at load time and compiled when an engine first needs
 * SpriteResources. Record then puts texture, colour and UV rectangle into the caller's block and
 * adds one mesh draw to the list.
 */
#include "host/graphics/SpriteDrawing.h"

#include <memory>

#include "host/graphics/CommandList.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Sprite.h"
#include "host/graphics/Texture2D.h"
#include "host/scene/Engine.h"

namespace resident::host {
namespace {
constexpr const char* kSource = R"(#pragma blend alpha
#pragma zwrite off
uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
uniform vec4 _UVRect;
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
out vec2 vUv;
void main() {
    vUv = _UVRect.xy + uv * _UVRect.zw;
    gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUv;
out vec4 colour;
void main() { colour = texture(_MainTex, vUv) * _Color; }
#endif
)";

// Runs during static initialisation; it only stores the source, so no GPU is needed yet.
const bool kRegistered = [] {
    Shader::RegisterBuiltIn(SpriteDrawing::kShaderName, kSource);
    return true;
}();

struct SpriteResources final : EngineService {
    explicit SpriteResources(Engine&) {
        // Corners run lower-left, lower-right, upper-left, upper-right, and the UVs equal the
        // positions. Both triangles wind clockwise seen from +z.
        quad.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        quad.SetUV({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        quad.SetTriangles({0, 2, 1, 2, 3, 1});
        material = std::make_unique<Material>(Shader::Find(SpriteDrawing::kShaderName), "Sprites-Default");
        material->properties().SetColor("_Color", Color::white());
    }
    Mesh quad{"SpriteQuad"};
    std::unique_ptr<Material> material;
};
}  // namespace

Material& SpriteDrawing::DefaultMaterial() {
    return *Engine::Current().Service<SpriteResources>().material;
}

Mesh& SpriteDrawing::Quad() {
    return Engine::Current().Service<SpriteResources>().quad;
}

Matrix4 SpriteDrawing::QuadMatrix(const Sprite& sprite) {
    // A sprite of 200x100 pixels at 100 per unit gives w = 2 and h = 1; a centred pivot moves it
    // by (-1, -0.5), so the pivot lands on the object's origin.
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
    const float w = sprite.rect().width / ppu, h = sprite.rect().height / ppu;
    return Matrix4::TRS({-sprite.pivot().x * w, -sprite.pivot().y * h, 0}, Quaternion::identity(), {w, h, 1});
}

void SpriteDrawing::Record(CommandList& list, const Sprite& sprite, const Matrix4& objectToWorld, Color color,
                           const Material& material, PropertyBlock& block) {
    const Texture2D* texture = sprite.texture();
    // Leaves the block untouched and keeps the divisions below from meeting a zero size.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    const auto tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const SpriteRect& r = sprite.rect();
    block.SetTexture("_MainTex", texture);
    block.SetColor("_Color", color);
    // Pixels become texture fractions: x 64 and width 32 in a 256-wide texture give 0.25 and
    // 0.125.
    block.SetVector("_UVRect", {r.x / tw, r.y / th, r.width / tw, r.height / th});
    list.DrawMesh(Quad(), objectToWorld * QuadMatrix(sprite), material, 0, 0, &block);
}

}  // namespace resident::host

/*
 * Converts the graphics of the given groups into GPU vertices and issues them as procedural draws.
 * Draw runs the whole path: Build fills the vertex and batch lists, the storage buffer is
 * uploaded, Record writes one command per batch, and the context executes the list. Vertices and
 * clip rectangles are both in the root canvas's space, with the root's matrix applied in the
 * shader. The buffer, the property blocks and the lists are reused from one call to the next.
 */
#include "host/ui/UIRenderer.h"

#include <epoxy/gl.h>

#include "host/graphics/GpuBuffer.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/RenderContext.h"
#include "host/graphics/RenderTexture.h"
#include "host/graphics/Shader.h"
#include "host/graphics/Texture.h"
#include "host/ui/Canvas.h"
#include "host/ui/FontLibrary.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {

constexpr const char* kShaderName = "UI/Default";

// Vertices come from a storage buffer by vertex index, so one buffer serves
// every batch of the frame; `_VertexOffset` says where a batch starts.
constexpr const char* kShaderSource = R"(#pragma blend alpha
#pragma zwrite off
#pragma ztest off
uniform mat4 host_MatrixVP;
uniform mat4 host_ObjectToWorld;
uniform float _VertexOffset;
uniform vec4 _ClipRect;
uniform float _AlphaTexture;
uniform sampler2D _MainTex;
struct UIVertex { vec4 position; vec2 uv; uint colour; uint pad; };
layout(std430) readonly buffer _Vertices { UIVertex vertices[]; };
#ifdef VERTEX
out vec2 vUv;
out vec4 vColour;
out vec2 vCanvas;
void main() {
    UIVertex v = vertices[int(_VertexOffset + 0.5) + gl_VertexID];
    vUv = v.uv;
    vColour = unpackUnorm4x8(v.colour);
    vCanvas = v.position.xy;
    gl_Position = host_MatrixVP * host_ObjectToWorld * vec4(v.position.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUv;
in vec4 vColour;
in vec2 vCanvas;
out vec4 colour;
void main() {
    vec4 t = texture(_MainTex, vUv);
    vec4 c = _AlphaTexture > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t;
    c *= vColour;
    vec2 inside = step(_ClipRect.xy, vCanvas) * step(vCanvas, _ClipRect.zw);
    c.a *= inside.x * inside.y;
    if (c.a <= 0.001) discard;
    colour = c;
}
#endif
)";

// Red goes in the lowest byte, the order in which unpackUnorm4x8 reads them: opaque red packs to
// 0xFF0000FF.
std::uint32_t Pack(Color32 c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

}  // namespace

UIRenderer::UIRenderer() {
    // Only the source is registered here. The material waits for Ready, since a renderer may be
    // constructed before there is a graphics device.
    Shader::RegisterBuiltIn(kShaderName, kShaderSource);
}

// Defined here because the header only declares GpuBuffer and Material, and unique_ptr needs the
// complete types to destroy them.
UIRenderer::~UIRenderer() = default;

// Creates the material on first use. A shader that cannot be found is remembered and not looked up
// again, while a device that is not ready yet is asked again on the next call.
bool UIRenderer::Ready() {
    if (material_) return material_->shader() != nullptr;
    if (shaderMissing_ || !GraphicsDevice::Ready()) return false;
    Shader* shader = Shader::Find(kShaderName);
    if (!shader) {
        shaderMissing_ = true;
        return false;
    }
    material_ = std::make_unique<Material>(shader, kShaderName);
    return true;
}

void UIRenderer::Clear(RenderTexture& target) {
    if (!target.Bind()) return;
    glClearColor(0, 0, 0, 1);
    // glClear obeys the depth mask, so a mask left off by an earlier draw would keep the old depth
    // values.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Keeps the order of groups and items, which alone decides what covers what because the shader has
// the depth test off. For that reason only neighbours are merged: items with textures A, B, A make
// three batches.
void UIRenderer::Build(std::span<const UIDrawGroup* const> groups) {
    vertices_.clear();
    batches_.clear();
    for (const UIDrawGroup* group : groups) {
        Matrix4 model = group->root->transform().localToWorldMatrix();
        for (const UIDrawItem& item : group->items) {
            scratch_.clear();
            item.graphic->PopulateMesh(scratch_, {item.pixelsPerUnit});
            if (scratch_.empty()) continue;
            // Asked after the mesh: building a text may have grown its atlas.
            const Texture* texture = item.graphic->mainTexture();
            bool alpha = item.graphic->alphaTexture();
            bool extend = !batches_.empty();
            if (extend) {
                // Everything compared here is set once per draw, so a difference in any of it
                // forces a new batch. The clip rectangle counts only when clipping is on.
                const Batch& last = batches_.back();
                extend = last.texture == texture && last.alpha == alpha && last.root == group->root &&
                         last.clipped == item.clipped && (!item.clipped || last.clip == item.clip);
            }
            if (!extend)
                batches_.push_back({texture, alpha, item.clipped, item.clip, group->root, model,
                                    static_cast<int>(vertices_.size()), 0});
            for (const UIVertex& v : scratch_) {
                // Moved into the root's space on the CPU, so graphics with different transforms
                // can share a batch and the shader can compare positions directly with the clip
                // rectangle.
                Vec3 p = item.toRoot.MultiplyPoint(v.position);
                vertices_.push_back({p.x, p.y, p.z, 1, v.uv.x, v.uv.y, Pack(v.color), 0});
            }
            batches_.back().count += static_cast<int>(scratch_.size());
        }
    }
}

void UIRenderer::Record(const Batch& batch) {
    if (blocksUsed_ == blocks_.size()) blocks_.emplace_back();
    // The command is handed a pointer to this block. Adding to the end of a deque leaves its
    // existing elements where they are, so the pointers recorded earlier in the frame stay valid.
    PropertyBlock& block = blocks_[blocksUsed_++];
    block.SetBuffer("_Vertices", buffer_.get());
    block.SetTexture("_MainTex", batch.texture);
    block.SetFloat("_VertexOffset", static_cast<float>(batch.first));
    block.SetFloat("_AlphaTexture", batch.alpha ? 1.0f : 0.0f);
    // The shader wants minimum and maximum corners, not a size. Unclipped batches get a rectangle
    // so large that its test passes, which spares a second shader variant.
    Vec4 clip = batch.clipped ? Vec4{batch.clip.x, batch.clip.y, batch.clip.x + batch.clip.width,
                                     batch.clip.y + batch.clip.height}
                              : Vec4{-1e30f, -1e30f, 1e30f, 1e30f};
    block.SetVector("_ClipRect", clip);
    commands_.DrawProcedural(batch.model, *material_, 0, MeshTopology::Triangles, batch.count, 1, &block);
}

int UIRenderer::Draw(RenderContext& context, std::span<const UIDrawGroup* const> groups) {
    if (groups.empty() || !Ready()) return 0;
    Build(groups);
    if (vertices_.empty()) return 0;
    if (!buffer_ || buffer_->count() < static_cast<int>(vertices_.size())) {
        // Doubling from 1024 limits reallocation as the interface grows: 3000 vertices get room
        // for 4096. The buffer is never made smaller.
        int capacity = 1024;
        while (capacity < static_cast<int>(vertices_.size())) capacity *= 2;
        buffer_ = std::make_unique<GpuBuffer>(capacity, static_cast<int>(sizeof(GpuVertex)));
    }
    buffer_->SetData(vertices_.data(), 0, static_cast<int>(vertices_.size()));
    // Has to follow Build, where text layout may add glyphs, and come before the commands that
    // sample the atlas are executed.
    if (auto* fonts = FontLibrary::Find()) fonts->Flush();
    commands_.Clear();
    blocksUsed_ = 0;
    for (const Batch& b : batches_) Record(b);
    int before = context.drawCalls();
    context.ExecuteCommandList(commands_);
    return context.drawCalls() - before;
}

}  // namespace resident::host

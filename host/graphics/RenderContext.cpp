/*
 * Filters and sorts renderers, then issues their draws to GL. DrawRenderers needs a camera from
 * SetCamera; it lets each accepted renderer record into sorted_ and passes that to
 * ExecuteCommandList, which also takes lists from outside. For each command, BindMaterial sets
 * program, state, matrices and inputs before the draw call. stateOverride_ is set only while
 * DrawRenderers runs, and the scratch lists are members so that their storage is reused.
 */
#include "host/graphics/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <epoxy/gl.h>

#include "host/graphics/Camera.h"
#include "host/graphics/CommandList.h"
#include "host/graphics/GpuBuffer.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Renderer.h"
#include "host/graphics/SortingLayer.h"
#include "host/graphics/Texture.h"
#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {
// Next free texture unit and storage binding. One instance serves both blocks of a draw, so they
// never claim the same slot. If the material puts _MainTex on unit 0 and the draw sets it too, the
// draw's texture takes unit 1 and the sampler is pointed there.
struct Units {
    GLuint texture = 0;
    GLuint storage = 0;
};

int Locate(const PropertyBlock::Entry& e, GLuint program) {
    // Remembers the location for one program, including -1 for a name the program lacks. An entry
    // used with two programs in turn is looked up again at each switch.
    if (e.boundProgram == program) return e.location;
    e.boundProgram = program;
    // Storage blocks are not uniforms: they have an index of their own kind, which
    // glShaderStorageBlockBinding expects.
    if (e.kind == PropertyBlock::Kind::Buffer) {
        GLuint index = glGetProgramResourceIndex(program, GL_SHADER_STORAGE_BLOCK, e.name.c_str());
        e.location = index == GL_INVALID_INDEX ? -1 : static_cast<int>(index);
    } else {
        e.location = glGetUniformLocation(program, e.name.c_str());
    }
    return e.location;
}

void Apply(const PropertyBlock& block, const Shader& shader, Units& units) {
    GLuint program = shader.program();
    for (const auto& e : block.entries()) {
        int loc = Locate(e, program);
        // Inputs the shader does not declare, or that its linker removed, are skipped without
        // using up a unit.
        if (loc < 0) continue;
        switch (e.kind) {
            case PropertyBlock::Kind::Float:
                glProgramUniform1f(program, loc, e.value.x);
                shader.NoteOverride(loc);
                break;
            case PropertyBlock::Kind::Vector:
                glProgramUniform4f(program, loc, e.value.x, e.value.y, e.value.z, e.value.w);
                shader.NoteOverride(loc);
                break;
            case PropertyBlock::Kind::VectorArray:
                // An empty array has no first element to point at, so the uniform keeps its
                // earlier value.
                if (!e.array.empty())
                    glProgramUniform4fv(program, loc, static_cast<GLsizei>(e.array.size()), &e.array[0].x);
                break;
            case PropertyBlock::Kind::Texture:
                // A null texture binds 0, so the sampler does not read what an earlier draw left
                // on that unit.
                glBindTextureUnit(units.texture, e.texture ? e.texture->handle() : 0);
                glProgramUniform1i(program, loc, static_cast<GLint>(units.texture++));
                break;
            case PropertyBlock::Kind::Buffer:
                glShaderStorageBlockBinding(program, static_cast<GLuint>(loc), units.storage);
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, units.storage++, e.buffer ? e.buffer->handle() : 0);
                break;
        }
    }
}

void SetMatrix(GLuint program, const char* name, const Matrix4& m) {
    GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0) glProgramUniformMatrix4fv(program, loc, 1, GL_FALSE, m.data());
}

GLenum DepthFunction(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
            break;
    }
    return GL_ALWAYS;
}

void ApplyState(const RenderState& state, const RenderStateBlock* override) {
    if (state.blend == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE for the source so that coverage adds up in the target: 0.5 over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75, where GL_SRC_ALPHA would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    // The override replaces the shader's whole depth state. The test is enabled even for
    // CompareFunction::Always, because GL writes no depth while the test is off.
    if (override && (override->mask & RenderStateBlock::Depth)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(DepthFunction(override->depthState.compareFunction));
        glDepthMask(override->depthState.writeEnabled ? GL_TRUE : GL_FALSE);
        return;
    }
    if (state.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
}

// An object at a position gone to NaN must still leave the sort's order strict; it sorts as farthest.
float SortDistance(float squared) {
    return std::isnan(squared) ? std::numeric_limits<float>::infinity() : squared;
}

GLenum Topology(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::Points:
            return GL_POINTS;
        case MeshTopology::Triangles:
            break;
    }
    return GL_TRIANGLES;
}
}  // namespace

RenderContext::~RenderContext() {
    if (emptyVao_ && GraphicsDevice::Ready()) glDeleteVertexArrays(1, &emptyVao_);
}

void RenderContext::SetCamera(const Camera* camera, float aspect) {
    camera_ = camera;
    // Without a camera the matrices keep their last values, but DrawRenderers does nothing.
    if (!camera) return;
    view_ = camera->worldToCameraMatrix();
    projection_ = camera->projectionMatrix(aspect);
    viewProjection_ = projection_ * view_;
}

void RenderContext::SetMatrices(const Matrix4& view, const Matrix4& projection) {
    // Plain matrices carry no eye position to sort by, so DrawRenderers stays idle until the next
    // SetCamera; command lists still run.
    camera_ = nullptr;
    view_ = view;
    projection_ = projection;
    viewProjection_ = projection_ * view_;
}

bool RenderContext::BindMaterial(const Material& material, const PropertyBlock* properties,
                                 const Matrix4& objectToWorld) {
    const Shader* shader = material.shader();
    // False tells the caller to skip the draw, before any GL state has been touched.
    if (!shader || !shader->isSupported()) return false;
    GLuint program = shader->program();
    glUseProgram(program);
    ApplyState(shader->renderState(), stateOverride_);
    SetMatrix(program, "host_MatrixV", view_);
    SetMatrix(program, "host_MatrixP", projection_);
    SetMatrix(program, "host_MatrixVP", viewProjection_);
    SetMatrix(program, "host_ObjectToWorld", objectToWorld);
    // Globals first, so the material's and the draw's own values win.
    shader->ApplyGlobals();
    Units units;
    Apply(material.properties(), *shader, units);
    if (properties) Apply(*properties, *shader, units);
    return true;
}

bool RenderContext::Accepts(const Renderer& renderer, const DrawingSettings& drawing,
                            const FilteringSettings& filtering) {
    const Material* material = renderer.drawMaterial();
    // The filters use the renderer's own material, not the override of the drawing settings, so an
    // override pass picks the same objects.
    if (!material || !filtering.renderQueueRange.Contains(renderer.renderQueue())) return false;
    // The mask has one bit per layer: layer 5 passes when bit 32 is set.
    if (!(filtering.layerMask & (1 << renderer.sceneObject().layer))) return false;
    if (!(filtering.renderingLayerMask & renderer.renderingLayerMask)) return false;
    // No pass names means that any shader is accepted; otherwise one name must equal the shader's
    // pass tag.
    if (drawing.shaderPassNames.empty()) return true;
    const Shader* shader = material->shader();
    if (!shader) return false;
    for (const auto& name : drawing.shaderPassNames)
        if (name == shader->renderState().passTag) return true;
    return false;
}

void RenderContext::Sort(SortingCriteria criteria) {
    // Any other criteria sort near to far, which lets the depth test reject hidden pixels early;
    // blending needs far to near. Distance only decides between items of equal layer, order and
    // queue.
    const bool backToFront = criteria == SortingCriteria::CommonTransparent;
    // A battle scene draws thousands of renderers per camera: an in-place sort whose last key is the list
    // position is as stable as an insertion sort without its quadratic time, and allocates nothing.
    std::sort(items_.begin(), items_.end(), [backToFront](const SortItem& a, const SortItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.distance != b.distance) return backToFront ? a.distance > b.distance : a.distance < b.distance;
        return a.index < b.index;
    });
}

void RenderContext::DrawRenderers(const CullingResults& cull, const DrawingSettings& drawing,
                                  const FilteringSettings& filtering, const RenderStateBlock* state,
                                  std::span<const SortedDraw> extra) {
    if (!camera_) return;
    items_.clear();
    const Vec3 eye = camera_->position();
    for (Renderer* r : cull.renderers) {
        if (!Accepts(*r, drawing, filtering)) continue;
        // The squared length orders items just as the length does and saves the root.
        Vec3 d = r->transform().position() - eye;
        items_.push_back({SortingLayer::GetLayerValueFromID(r->sortingLayerID), r->sortingOrder, r->renderQueue(),
                          SortDistance(Vec3::Dot(d, d)), r, nullptr, items_.size()});
    }
    // Extra draws obey only the queue range, not the layer masks or pass names. Their distance is
    // squared to compare with the renderers': 3 becomes 9. Items point into the caller's span,
    // which must outlive this call.
    for (const SortedDraw& d : extra)
        if (d.draw && filtering.renderQueueRange.Contains(d.renderQueue))
            items_.push_back({SortingLayer::GetLayerValueFromID(d.sortingLayerID), d.sortingOrder, d.renderQueue,
                              SortDistance(d.distance * d.distance), nullptr, &d, items_.size()});
    Sort(drawing.sortingCriteria);
    stateOverride_ = state;
    sorted_.Clear();
    for (const SortItem& item : items_) {
        if (item.renderer) {
            item.renderer->Record(sorted_, *camera_, drawing.overrideMaterial);
            continue;
        }
        // Flushes what was recorded so far, so the custom draw lands at its sorted place. For
        // renderers A and B, draw C, renderer D, the list runs with A and B, then C, then again
        // with D. The callback must not call DrawRenderers on this context, as that would refill
        // items_ during the loop.
        ExecuteCommandList(sorted_);
        sorted_.Clear();
        item.draw->draw(*this);
    }
    ExecuteCommandList(sorted_);
    sorted_.Clear();
    // Later command lists use their shaders' own depth state again.
    stateOverride_ = nullptr;
}

void RenderContext::ExecuteCommandList(const CommandList& list) {
    if (!GraphicsDevice::Ready()) return;
    for (const auto& c : list.commands()) {
        if (c.instanced && c.material && !c.material->enableInstancing) continue;
        if (!c.material || !BindMaterial(*c.material, c.properties, c.objectToWorld)) continue;
        if (c.kind == CommandList::Kind::Procedural) {
            // The vertices come from gl_VertexID and buffers, but a core profile still demands a
            // bound vertex array. One without attributes is made on first use and kept until the
            // destructor.
            if (!emptyVao_) glCreateVertexArrays(1, &emptyVao_);
            glBindVertexArray(emptyVao_);
            glDrawArraysInstanced(Topology(c.topology), 0, c.vertexCount, c.instanceCount);
            ++drawCalls_;
            continue;
        }
        // Bind uploads a changed mesh and returns 0 when there is nothing to draw.
        if (!c.mesh || !c.mesh->Bind()) continue;
        GLuint program = c.material->shader()->program();
        GLint loc = glGetUniformLocation(program, "host_InstanceMatrices");
        auto matrices = list.matrices(c);
        // Shaders without the instance array skip this upload. The list must hold at least one
        // matrix for a mesh command, since front() is read here and below.
        if (loc >= 0)
            glProgramUniformMatrix4fv(program, loc, static_cast<GLsizei>(matrices.size()), GL_FALSE,
                                      matrices.front().data());
        // Lets a shader that reads only host_ObjectToWorld draw a single instance at its place,
        // replacing the matrix set by BindMaterial.
        if (c.instanceCount == 1) SetMatrix(program, "host_ObjectToWorld", matrices.front());
        glDrawElementsInstanced(GL_TRIANGLES, c.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, c.instanceCount);
        ++drawCalls_;
    }
    // Unbinds the last mesh, so later GL calls cannot change its vertex array by accident.
    glBindVertexArray(0);
}

}  // namespace resident::host

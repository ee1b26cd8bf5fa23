#include "host/graphics/RenderContext.h"

#include <epoxy/gl.h>

#include "host/graphics/Camera.h"
#include "host/graphics/CommandList.h"
#include "host/graphics/GpuBuffer.h"
#include "host/graphics/GraphicsDevice.h"
#include "host/graphics/Material.h"
#include "host/graphics/Mesh.h"
#include "host/graphics/PropertyBlock.h"
#include "host/graphics/Texture.h"

namespace resident::host {
namespace {
struct Units {
    GLuint texture = 0;
    GLuint storage = 0;
};

int Locate(const PropertyBlock::Entry& e, GLuint program) {
    if (e.boundProgram == program) return e.location;
    e.boundProgram = program;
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
                if (!e.array.empty())
                    glProgramUniform4fv(program, loc, static_cast<GLsizei>(e.array.size()), &e.array[0].x);
                break;
            case PropertyBlock::Kind::Texture:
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

void ApplyState(const RenderState& state) {
    if (state.blend == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (state.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    glDisable(GL_CULL_FACE);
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
    if (!camera) return;
    view_ = camera->worldToCameraMatrix();
    projection_ = camera->projectionMatrix(aspect);
    viewProjection_ = projection_ * view_;
}

void RenderContext::SetMatrices(const Matrix4& view, const Matrix4& projection) {
    camera_ = nullptr;
    view_ = view;
    projection_ = projection;
    viewProjection_ = projection_ * view_;
}

bool RenderContext::BindMaterial(const Material& material, const PropertyBlock* properties,
                                 const Matrix4& objectToWorld) {
    const Shader* shader = material.shader();
    if (!shader || !shader->isSupported()) return false;
    GLuint program = shader->program();
    glUseProgram(program);
    ApplyState(shader->renderState());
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

void RenderContext::ExecuteCommandList(const CommandList& list) {
    if (!GraphicsDevice::Ready()) return;
    for (const auto& c : list.commands()) {
        if (c.instanced && c.material && !c.material->enableInstancing) continue;
        if (!c.material || !BindMaterial(*c.material, c.properties, c.objectToWorld)) continue;
        if (c.kind == CommandList::Kind::Procedural) {
            if (!emptyVao_) glCreateVertexArrays(1, &emptyVao_);
            glBindVertexArray(emptyVao_);
            glDrawArraysInstanced(Topology(c.topology), 0, c.vertexCount, c.instanceCount);
            ++drawCalls_;
            continue;
        }
        if (!c.mesh || !c.mesh->Bind()) continue;
        GLuint program = c.material->shader()->program();
        GLint loc = glGetUniformLocation(program, "host_InstanceMatrices");
        auto matrices = list.matrices(c);
        if (loc >= 0)
            glProgramUniformMatrix4fv(program, loc, static_cast<GLsizei>(matrices.size()), GL_FALSE,
                                      matrices.front().data());
        if (c.instanceCount == 1) SetMatrix(program, "host_ObjectToWorld", matrices.front());
        glDrawElementsInstanced(GL_TRIANGLES, c.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, c.instanceCount);
        ++drawCalls_;
    }
    glBindVertexArray(0);
}

}  // namespace resident::host

/*
 * Keeps triangle geometry in CPU memory and mirrors it into one vertex array and three buffers.
 * The setters only store data and mark the mirror stale; Bind uploads on demand, so several
 * changes between draws cost one upload. The CPU arrays are kept, so the GPU side can be rebuilt
 * after a release.
 */
#include "host/graphics/Mesh.h"

#include <epoxy/gl.h>

#include "host/graphics/GraphicsDevice.h"

namespace resident::host {

Mesh::~Mesh() {
    Release();
}

// Leaves bounds_ as it is; a caller that moves vertices sets the bounds separately.
void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    dirty_ = true;
}

void Mesh::SetUV(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    dirty_ = true;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    triangles_ = std::move(triangles);
    dirty_ = true;
}

void Mesh::Release() {
    if (GraphicsDevice::Ready()) {
        if (vao_) glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(3, buffers_);
    }
    vao_ = 0;
    buffers_[0] = buffers_[1] = buffers_[2] = 0;
    dirty_ = true;
}

void Mesh::Upload() {
    Release();
    // An empty mesh stays dirty with vao_ at 0, so Bind returns 0 and the draw is skipped.
    if (vertices_.empty() || triangles_.empty()) return;
    std::vector<Vec2> uv = uv_;
    // Both attributes need one value per vertex: with 4 vertices and 2 coordinates, 2 default ones
    // are appended; surplus ones are cut.
    uv.resize(vertices_.size());
    glCreateVertexArrays(1, &vao_);
    glCreateBuffers(3, buffers_);
    // Storage created with flags 0 cannot be rewritten from the CPU, so each upload makes new
    // buffers.
    glNamedBufferStorage(buffers_[0], static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vec3)), vertices_.data(), 0);
    glNamedBufferStorage(buffers_[1], static_cast<GLsizeiptr>(uv.size() * sizeof(Vec2)), uv.data(), 0);
    glNamedBufferStorage(buffers_[2], static_cast<GLsizeiptr>(triangles_.size() * sizeof(std::uint32_t)),
                         triangles_.data(), 0);
    glVertexArrayVertexBuffer(vao_, 0, buffers_[0], 0, sizeof(Vec3));
    glVertexArrayVertexBuffer(vao_, 1, buffers_[1], 0, sizeof(Vec2));
    glVertexArrayElementBuffer(vao_, buffers_[2]);
    glEnableVertexArrayAttrib(vao_, 0);
    glEnableVertexArrayAttrib(vao_, 1);
    glVertexArrayAttribFormat(vao_, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(vao_, 1, 2, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao_, 0, 0);
    glVertexArrayAttribBinding(vao_, 1, 1);
    dirty_ = false;
}

unsigned Mesh::Bind() {
    if (!GraphicsDevice::Ready()) return 0;
    if (dirty_) Upload();
    if (vao_) glBindVertexArray(vao_);
    return vao_;
}

}  // namespace resident::host

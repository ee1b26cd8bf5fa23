/*
 * Records draws as plain Command entries, with instance matrices packed into one shared array that
 * each mesh command indexes by start and count. Mesh draws of both kinds go through AddMesh, and
 * draws that would produce nothing are dropped before a command is added.
 */
#include "host/graphics/CommandList.h"

#include <algorithm>

namespace resident::host {

void CommandList::DrawProcedural(const Matrix4& objectToWorld, const Material& material, int shaderPass,
                                 MeshTopology topology, int vertexCount, int instanceCount,
                                 const PropertyBlock* properties) {
    if (vertexCount <= 0 || instanceCount <= 0) return;
    Command& c = commands_.emplace_back();
    c.kind = Kind::Procedural;
    c.material = &material;
    c.properties = properties;
    c.shaderPass = shaderPass;
    c.topology = topology;
    c.vertexCount = vertexCount;
    c.instanceCount = instanceCount;
    c.objectToWorld = objectToWorld;
}

void CommandList::DrawMeshInstanced(Mesh& mesh, int submesh, const Material& material, int shaderPass,
                                    std::span<const Matrix4> matrices, int count, const PropertyBlock* properties) {
    AddMesh(mesh, submesh, material, shaderPass, matrices, count, properties, true);
}

void CommandList::AddMesh(Mesh& mesh, int submesh, const Material& material, int shaderPass,
                          std::span<const Matrix4> matrices, int count, const PropertyBlock* properties,
                          bool instanced) {
    // The count is cut to the matrices supplied: asking for 10 with 4 given records 4. A negative
    // count records nothing.
    count = std::min(count, static_cast<int>(matrices.size()));
    if (count <= 0) return;
    Command& c = commands_.emplace_back();
    c.kind = Kind::MeshInstanced;
    c.material = &material;
    c.properties = properties;
    c.mesh = &mesh;
    c.submesh = submesh;
    c.shaderPass = shaderPass;
    c.instanceCount = count;
    // Taken before the append below, so it is where this draw's matrices begin; after draws of 3
    // and 2 matrices the next starts at 5. An index stays valid when the vector reallocates, which
    // a pointer would not.
    c.firstMatrix = matrices_.size();
    c.instanced = instanced;
    matrices_.insert(matrices_.end(), matrices.begin(), matrices.begin() + count);
}

void CommandList::DrawMesh(Mesh& mesh, const Matrix4& objectToWorld, const Material& material, int submesh,
                           int shaderPass, const PropertyBlock* properties) {
    // A single draw is stored as a one-matrix span with instanced false, so it shares the
    // MeshInstanced kind but not its need for an instancing material.
    AddMesh(mesh, submesh, material, shaderPass, std::span<const Matrix4>(&objectToWorld, 1), 1, properties, false);
}

void CommandList::Clear() {
    commands_.clear();
    matrices_.clear();
}

}  // namespace resident::host

#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/math/Matrix4.h"

namespace resident::host {

class Material;
class Mesh;
class PropertyBlock;

enum class MeshTopology { Triangles, Lines, Points };

// Draws recorded during a render pass and executed later on the render
// context. Materials, meshes and property blocks are referenced and must live
// until the list is executed; instance matrices are copied. Clearing keeps the
// storage, so a pooled list records without allocating once warm.
class CommandList {
public:
    enum class Kind { Procedural, MeshInstanced };

    struct Command {
        Kind kind = Kind::Procedural;
        const Material* material = nullptr;
        const PropertyBlock* properties = nullptr;
        Mesh* mesh = nullptr;
        int submesh = 0;
        int shaderPass = 0;
        MeshTopology topology = MeshTopology::Triangles;
        int vertexCount = 0;
        int instanceCount = 0;
        Matrix4 objectToWorld;
        std::size_t firstMatrix = 0;  // into matrices(), for instanced draws
        bool instanced = false;       // drawn only with a material that allows instancing
    };

    explicit CommandList(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name); }

    // Draws `vertexCount` vertices with no vertex input (the shader builds them
    // from the vertex index), `instanceCount` times.
    void DrawProcedural(const Matrix4& objectToWorld, const Material& material, int shaderPass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1, const PropertyBlock* properties = nullptr);
    // Draws `mesh` once per matrix of the first `count` entries of `matrices`.
    void DrawMeshInstanced(Mesh& mesh, int submesh, const Material& material, int shaderPass,
                           std::span<const Matrix4> matrices, int count, const PropertyBlock* properties = nullptr);
    void DrawMesh(Mesh& mesh, const Matrix4& objectToWorld, const Material& material, int submesh = 0,
                  int shaderPass = 0, const PropertyBlock* properties = nullptr);
    void Clear();

    const std::vector<Command>& commands() const { return commands_; }
    std::span<const Matrix4> matrices(const Command& c) const {
        return std::span<const Matrix4>(matrices_).subspan(c.firstMatrix, static_cast<std::size_t>(c.instanceCount));
    }

private:
    void AddMesh(Mesh& mesh, int submesh, const Material& material, int shaderPass, std::span<const Matrix4> matrices,
                 int count, const PropertyBlock* properties, bool instanced);
    std::string name_;
    std::vector<Command> commands_;
    std::vector<Matrix4> matrices_;
};

}  // namespace resident::host

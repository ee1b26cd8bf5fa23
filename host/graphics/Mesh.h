#pragma once

#include <cstdint>
#include <vector>

#include "host/math/Vector.h"
#include "host/object/Object.h"

namespace resident::host {

// Axis-aligned box by centre and size.
struct Bounds {
    Vec3 center;
    Vec3 size;
    constexpr bool operator==(const Bounds&) const = default;
};

// Triangle geometry: positions (attribute 0), texture coordinates
// (attribute 1) and indices, uploaded to the GPU on first draw after a change.
class Mesh final : public Object {
public:
    using Object::Object;
    ~Mesh() override;

    void SetVertices(std::vector<Vec3> vertices);
    void SetUV(std::vector<Vec2> uv);
    void SetTriangles(std::vector<std::uint32_t> triangles);
    void SetBounds(Bounds bounds) { bounds_ = bounds; }

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }
    const Bounds& bounds() const { return bounds_; }

    // Vertex array ready to draw; 0 without a GPU or without triangles.
    unsigned Bind();
    int indexCount() const { return static_cast<int>(triangles_.size()); }

protected:
    void Teardown() override { Release(); }

private:
    void Release();
    void Upload();
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uv_;
    std::vector<std::uint32_t> triangles_;
    Bounds bounds_;
    unsigned vao_ = 0;
    unsigned buffers_[3] = {0, 0, 0};
    bool dirty_ = true;
};

}  // namespace resident::host

#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "host/graphics/CommandList.h"
#include "host/graphics/PropertyBlock.h"
#include "host/ui/Graphic.h"

namespace resident::host {

class GpuBuffer;
class Material;
class RenderContext;
class RenderTexture;
struct UIDrawGroup;

// Turns draw groups into as few draws as their textures and clip rectangles
// allow: the vertices of all graphics go into one storage buffer, and each run
// of graphics sharing texture, clip and root canvas is one procedural draw of
// the built-in shader "UI/Default" through the render context.
class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws with the context's current matrices; the draws issued.
    int Draw(RenderContext& context, std::span<const UIDrawGroup* const> groups);
    static void Clear(RenderTexture& target);

    // The vertex as the shader reads it (std430).
    struct GpuVertex {
        float x, y, z, w;
        float u, v;
        std::uint32_t color;
        std::uint32_t pad;
    };

private:
    struct Batch {
        const Texture* texture;
        bool alpha;
        bool clipped;
        Rect clip;
        const void* root;
        Matrix4 model;
        int first;
        int count;
    };
    bool Ready();
    void Build(std::span<const UIDrawGroup* const> groups);
    void Record(const Batch& batch);

    std::vector<UIVertex> scratch_;
    std::vector<GpuVertex> vertices_;
    std::vector<Batch> batches_;
    std::unique_ptr<GpuBuffer> buffer_;
    std::unique_ptr<Material> material_;
    std::deque<PropertyBlock> blocks_;
    std::size_t blocksUsed_ = 0;
    CommandList commands_{"UI"};
    bool shaderMissing_ = false;
};

}  // namespace resident::host

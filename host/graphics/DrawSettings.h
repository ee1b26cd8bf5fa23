#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/graphics/RenderQueue.h"

namespace resident::host {

class Material;
class RenderContext;
class Renderer;

// The pass tag a shader carries when its source names none (`#pragma tag NAME`).
inline constexpr const char* kDefaultUnlitPassTag = "SRPDefaultUnlit";

enum class SortingCriteria {
    // Sorting layer, sorting order, render queue, then front to back.
    CommonOpaque,
    // Sorting layer, sorting order, render queue, then back to front.
    CommonTransparent,
};

enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct DepthState {
    bool writeEnabled = true;
    CompareFunction compareFunction = CompareFunction::LessEqual;
};

// Fixed-function state that replaces what the shaders ask for, part by part.
struct RenderStateBlock {
    enum Mask : unsigned { Nothing = 0, Depth = 1 };
    unsigned mask = Nothing;
    DepthState depthState;
};

// Which of the culled renderers a draw-renderers call takes.
struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    // Scene-object layers, one bit each.
    int layerMask = -1;
    // Matched against each renderer's renderingLayerMask; any common bit passes.
    std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
};

// How a draw-renderers call draws: the shader pass tags a renderer's material
// must carry (none listed: any), the order, and a material drawn instead of
// each renderer's own.
struct DrawingSettings {
    std::vector<std::string> shaderPassNames;
    SortingCriteria sortingCriteria = SortingCriteria::CommonOpaque;
    const Material* overrideMaterial = nullptr;
};

// The renderers a camera sees this frame (enabled, on a layer of its culling
// mask, with something to draw), in registration order.
struct CullingResults {
    std::vector<Renderer*> renderers;
};

// Something other than a renderer that takes its place among the transparent
// renderers by sorting layer and order (a canvas drawn by a camera).
struct SortedDraw {
    int sortingLayerID = 0;
    int sortingOrder = 0;
    int renderQueue = RenderQueue::Transparent;
    float distance = 0;
    std::function<void(RenderContext&)> draw;
};

}  // namespace resident::host

#pragma once

namespace resident::host {

// Where a material's draws fall in a camera's rendering: the opaque range is
// drawn first, then the transparent one.
struct RenderQueue {
    static constexpr int Background = 1000;
    static constexpr int Geometry = 2000;
    static constexpr int AlphaTest = 2450;
    static constexpr int GeometryLast = 2500;
    static constexpr int Transparent = 3000;
    static constexpr int Overlay = 4000;
    static constexpr int Maximum = 5000;
};

// An inclusive range of render queues.
struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = RenderQueue::Maximum;

    constexpr bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
    static constexpr RenderQueueRange all() { return {0, RenderQueue::Maximum}; }
    static constexpr RenderQueueRange opaque() { return {0, RenderQueue::GeometryLast}; }
    static constexpr RenderQueueRange transparent() { return {RenderQueue::GeometryLast + 1, RenderQueue::Maximum}; }
    constexpr bool operator==(const RenderQueueRange&) const = default;
};

}  // namespace resident::host

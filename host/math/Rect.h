/*
 * Keeps a rectangle as one corner and a size, and derives the opposite corner, the centre and the
 * point test from them.
 */
#pragma once

#include "host/math/Vector.h"

namespace resident::host {

// Axis-aligned rectangle by its minimum corner and size (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Half-open: points on the left and bottom edges are inside, those on the right and top edges
    // are not, so zero width or height contains nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    static constexpr Rect MinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
};

}  // namespace resident::host

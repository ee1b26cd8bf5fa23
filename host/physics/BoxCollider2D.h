#pragma once

#include "host/math/Rect.h"
#include "host/math/Vector.h"
#include "host/scene/Component.h"

namespace resident::host {

// A rectangle in its object's x-y plane that 2D hit tests use: `size` around
// the object's position plus `offset`, in the object's local units.
class BoxCollider2D final : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    bool isTrigger = false;

    // Whether a world point, brought into the object's plane, lies inside.
    bool OverlapPoint(Vec2 worldPoint) const;
    // The rectangle in the object's local space.
    Rect localRect() const { return {offset.x - size.x / 2, offset.y - size.y / 2, size.x, size.y}; }
};

}  // namespace resident::host

/*
 * Tests a world point by moving it into local space and comparing it with localRect, edges
 * included; an inactive or disabled collider contains nothing.
 */
#include "host/physics/BoxCollider2D.h"

#include "host/scene/Transform.h"

namespace resident::host {

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
    if (!isActiveAndEnabled()) return false;
    Vec3 local = transform().InverseTransformPoint(Vec3(worldPoint));
    const Rect r = localRect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

}  // namespace resident::host

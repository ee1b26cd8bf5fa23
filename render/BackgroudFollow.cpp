/*
 * Moves background layers sideways against their root and lets clouds drift. Start records the
 * root's position and each layer's local x, and LateUpdate derives every target from those
 * records, so the shift does not build up.
 */
#include "render/BackgroudFollow.h"

#include <algorithm>

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace resident {

void BackgroudFollow::Start() {
    rootPos_ = transform().position();
    for (const auto& info : BackgroudInfos)
        if (host::SceneObject* layer = info.Obj.get())
            defaultX_[layer->instanceId()] = layer->transform().localPosition().x;
}

void BackgroudFollow::LateUpdate() {
    const float d = rootPos_.x - transform().position().x;
    if (d == 0) return;
    const float dt = host::Time::deltaTime();
    float a = d * DeltaX;
    for (std::size_t i = 0; i < BackgroudInfos.size(); ++i) {
        // Done before the empty check, so an empty slot still counts as a depth: a root offset of
        // 2 gives shifts of 0.5, 0.2 and 0.08.
        if (i >= 1) a *= DepthFactor;
        const BackgroudInfo& info = BackgroudInfos[i];
        host::SceneObject* layer = info.Obj.get();
        if (!layer) continue;
        // A layer added after the start has no place to return to; it stays.
        auto found = defaultX_.find(layer->instanceId());
        if (found == defaultX_.end()) continue;
        host::Transform& t = layer->transform();
        host::Vec3 p = t.localPosition();
        // At rate 7.5 a 0.02 s frame covers 0.15 of the remaining way; the clamp keeps a long
        // frame from overshooting.
        p.x += (found->second + a - p.x) * std::clamp(info.Smooth * dt, 0.0f, 1.0f);
        t.setLocalPosition(p);
    }
    for (const auto& cloud : CloudInfos) {
        host::SceneObject* c = cloud.Cloud.get();
        if (!c) continue;
        host::Transform& t = c->transform();
        host::Vec3 p = t.localPosition();
        if (p.x > cloud.LimitX) p.x = -cloud.LimitX;
        p.x += cloud.Speed * std::clamp(dt, 0.0f, 1.0f);
        t.setLocalPosition(p);
    }
}

}  // namespace resident

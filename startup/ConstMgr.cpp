/*
 * Publishes the newest component through the Intance slot and finds curves and colours by exact,
 * case-sensitive name in a linear scan.
 */
#include "startup/ConstMgr.h"

#include "host/scene/SceneObject.h"

namespace resident {

ConstMgr::ConstMgr() {
    Intance = this;
}

// The static must never point at freed memory.
ConstMgr::~ConstMgr() {
    // When a newer instance has already taken the slot, destroying the older one leaves it alone.
    if (Intance == this) Intance = nullptr;
}

std::shared_ptr<const host::AnimationCurve> ConstMgr::GetCurve(std::string_view name) const {
    for (const auto& curve : ConstAnimationCurves)
        if (curve.Name == name) return curve.Value;
    return nullptr;
}

host::Color ConstMgr::GetColor(std::string_view colorName) const {
    for (const auto& color : ConstColors)
        if (color.Name == colorName) return color.Value;
    return host::Color::clear();
}

}  // namespace resident

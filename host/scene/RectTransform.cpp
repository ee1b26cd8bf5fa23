/*
 * Derives a rectangle from its parent's on every call, so a change higher up shows at once. rect()
 * and anchorReference() both start from parentRect(), which asks the parent's rect() and so climbs
 * the chain of rectangles. The setters solve the same equations backwards for the stored anchored
 * position and size delta.
 */
#include "host/scene/RectTransform.h"

namespace resident::host {

Rect RectTransform::parentRect() const {
    Transform* p = parent();
    if (p)
        if (RectTransform* pr = p->asRect()) return pr->rect();
    // A root rectangle (a canvas) is laid out on its own size delta.
    return {0, 0, 0, 0};
}

Rect RectTransform::rect() const {
    Rect pr = parentRect();
    // A parent 200 wide with anchors 0 to 1 and a size delta of -20 gives 180; pivot 0.5 then puts
    // x at -90.
    Vec2 size = Vec2::Scale(pr.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference() const {
    Rect pr = parentRect();
    Vec2 lo = pr.min() + Vec2::Scale(pr.size(), anchorMin_);
    Vec2 hi = pr.min() + Vec2::Scale(pr.size(), anchorMax_);
    return lo + Vec2::Scale(hi - lo, pivot_);
}

Vec3 RectTransform::localPosition() const {
    Vec2 p = anchorReference() + anchoredPosition_;
    return {p.x, p.y, localPosition_.z};
}

void RectTransform::setLocalPosition(Vec3 p) {
    anchoredPosition_ = p.xy() - anchorReference();
    localPosition_.z = p.z;
}

void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    // Shrinking by the offset while shifting by its (1 - pivot) share keeps offsetMax() where it
    // was.
    sizeDelta_ -= offset;
    anchoredPosition_ += Vec2::Scale(offset, Vec2{1, 1} - pivot_);
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vec2::Scale(offset, pivot_);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    Rect pr = parentRect();
    if (axis == RectAxis::Horizontal)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    Matrix4 m = localToWorldMatrix();
    return {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
            m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0})};
}

}  // namespace resident::host

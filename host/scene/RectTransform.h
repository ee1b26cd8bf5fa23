#pragma once

#include <array>

#include "host/math/Rect.h"
#include "host/scene/Transform.h"

namespace resident::host {

enum class RectAxis { Horizontal, Vertical };

// A transform laid out in its parent rectangle by anchors and pivot. The
// position of the pivot relative to the anchor reference point is the source
// of truth; the local position is derived from it and the parent's rectangle.
class RectTransform final : public Transform {
public:
    using Transform::Transform;
    RectTransform* asRect() override { return this; }

    Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 v) { anchorMin_ = v; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 v) { anchorMax_ = v; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v) { pivot_ = v; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v) { sizeDelta_ = v; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
    float anchoredZ() const { return localPosition_.z; }

    Vec2 offsetMin() const { return anchoredPosition_ - Vec2::Scale(sizeDelta_, pivot_); }
    Vec2 offsetMax() const { return anchoredPosition_ + Vec2::Scale(sizeDelta_, Vec2{1, 1} - pivot_); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The rectangle in local space: size from anchors and size delta, placed around the pivot.
    Rect rect() const;
    Vec3 localPosition() const override;
    void setLocalPosition(Vec3 p) override;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;

private:
    Rect parentRect() const;
    Vec2 anchorReference() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{};
};

}  // namespace resident::host

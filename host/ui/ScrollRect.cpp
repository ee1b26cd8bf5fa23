/*
 * Moves the content by changing its anchored position, from drags, wheel turns, direct positioning
 * and a per-frame glide. Limits are worked out in the view's local space: CalculateOffset compares
 * ContentBounds with ViewBounds and returns the correction that closes a gap at an edge. A drag
 * sets the position from where it began while LateUpdate measures the velocity; after the drag,
 * LateUpdate uses that velocity to glide or spring the content. The paths that move content end in
 * NotifyIfMoved, which drops repeats.
 */
#include "host/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {

// Scroll wheel steps to rectangle units.
constexpr float kUnitsPerWheelStep = 20;

// Resistance grows with the pull, and the size of the result stays below viewSize: a stretch of
// 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// Moves current toward target like a critically damped spring, carrying speed between calls. decay
// approximates exp(-x): with smoothTime 0.1 and dt 0.02, x is 0.4 and decay about 0.67, so from
// rest a gap of 100 shrinks to about 94.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step went past the target, from either side; it then lands exactly there with
    // zero speed instead of swinging back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

float& Axis(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Axis(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (SceneObject* v = viewport.get())
        if (RectTransform* rt = v->rectTransform()) return rt;
    return sceneObject().rectTransform();
}

RectTransform* ScrollRect::contentRect() const {
    SceneObject* c = content.get();
    return c ? c->rectTransform() : nullptr;
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* view = viewRect();
    if (!view) return {};
    Rect r = view->rect();
    return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = contentRect();
    if (!view || !c) return {};
    Matrix4 toView = view->worldToLocalMatrix();
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec3 corner : c->GetWorldCorners()) {
        Vec2 p = toView.MultiplyPoint(corner).xy();
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    Bounds view_ = ViewBounds();
    Vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // A view 100 wide with content 60 wide misses 40: pivot 0 adds it all at the max side,
        // pivot 0.5 adds 20 to each side.
        float missing = Axis(view_.size(), axis) - Axis(b.size(), axis);
        if (missing <= 0) continue;
        Axis(b.min, axis) -= missing * Axis(pivot, axis);
        Axis(b.max, axis) += missing * (1 - Axis(pivot, axis));
    }
    return b;
}

// Returns what to add to a planned move of delta so that no gap opens between content and view.
// For a view 0..100, content -50..150 and delta 80, the low edge would land at 30, so the offset
// is -30 and the move becomes 50. Unrestricted movement and disabled axes get 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds(), c = ContentBounds();
    const bool enabled[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        float lo = Axis(c.min, axis) + Axis(delta, axis), hi = Axis(c.max, axis) + Axis(delta, axis);
        float minOffset = Axis(view.min, axis) - lo;
        float maxOffset = Axis(view.max, axis) - hi;
        // ContentBounds pads the content to at least the view's size, so one axis cannot have a
        // gap at both ends.
        if (minOffset < -0.001f)
            Axis(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            Axis(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = contentRect();
    if (!c) return;
    Vec2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    c->setAnchoredPosition(position);
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds view = ViewBounds(), c = ContentBounds();
    float hidden = c.size().x - view.size().x;
    if (hidden <= 0.001f) return view.min.x > c.min.x + 0.001f ? 1.0f : 0.0f;
    // A view 0..100 over content -50..150 hides 100, and the 50 lying to the left gives 0.5.
    // Elastic overshoot can take this outside 0..1.
    return (view.min.x - c.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds view = ViewBounds(), c = ContentBounds();
    float hidden = c.size().y - view.size().y;
    if (hidden <= 0.001f) return view.min.y > c.min.y + 0.001f ? 1.0f : 0.0f;
    return (view.min.y - c.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = contentRect();
    if (!c) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    float hidden = Axis(b.size(), axis) - Axis(view.size(), axis);
    // The inverse of the normalized getters: with a view 0..100 and content -50..150, value 0.25
    // wants the low edge at -25, a shift of 25. The value is not clamped.
    float wantedMin = Axis(view.min, axis) - value * hidden;
    Vec2 position = c->anchoredPosition();
    float shift = wantedMin - Axis(b.min, axis);
    if (std::abs(shift) < 0.001f) return;
    Axis(position, axis) += shift;
    c->setAnchoredPosition(position);
    // A leftover glide would carry the content off the position just set.
    velocity = {};
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    Vec2 now = normalizedPosition();
    if (std::abs(now.x - lastNormalized_.x) < 1e-5f && std::abs(now.y - lastNormalized_.y) < 1e-5f) return;
    lastNormalized_ = now;
    onValueChanged.Invoke(now);
}

void ScrollRect::OnEnable() {
    lastNormalized_ = normalizedPosition();
    if (RectTransform* c = contentRect()) previousPosition_ = c->anchoredPosition();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* view = viewRect();
    RectTransform* c = contentRect();
    if (eventData.button != 0 || !isActiveAndEnabled() || !view || !c) return;
    // From where the press was, so the content moves with the pointer from the first pixel on.
    pointerStartLocal_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.pressPosition, pointerStartLocal_);
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = viewRect();
    RectTransform* c = contentRect();
    if (!dragging_ || eventData.button != 0 || !isActiveAndEnabled() || !view || !c) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position, local)) return;
    // Measured from the start of the drag, not from the last event, so clamping or resistance does
    // not build up from one event to the next.
    Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vec2 offset = CalculateOffset(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Bounds viewBounds = ViewBounds();
        // The offset has already brought the position back to the edge; subtracting the damped
        // part lets it out again, so a pull of 100 past the edge of a 200 view shows about 43.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds.size().y);
    }
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    RectTransform* c = contentRect();
    if (!isActiveAndEnabled() || !c) return;
    Vec2 delta = eventData.scrollDelta;
    // A lone axis takes whichever wheel moved more.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Turning the wheel away shows what is above (or to the left).
    Vec2 position = c->anchoredPosition();
    position.x += delta.x * scrollSensitivity * kUnitsPerWheelStep;
    position.y -= delta.y * scrollSensitivity * kUnitsPerWheelStep;
    // Elastic content may pass its end here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = contentRect();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vec2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        Vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = Axis(velocity, axis);
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                float& p = Axis(position, axis);
                p = SmoothDamp(p, p + Axis(offset, axis), v, elasticity, dt);
                if (std::abs(v) < 1) v = 0;
            } else if (inertia) {
                // The power makes the slowdown independent of the frame rate: at 0.135, a speed of
                // 1000 becomes 135 after one second, in however many frames.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1) v = 0;
                Axis(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vec2 fresh = (c->anchoredPosition() - previousPosition_) / dt;
        // Blends over several frames, a fifth at dt 0.02, so one jerky frame does not set the
        // glide and holding still before release lets it fade.
        velocity = Vec2::Lerp(velocity, fresh, std::min(1.0f, dt * 10));
    }
    previousPosition_ = c->anchoredPosition();
    NotifyIfMoved();
}

}  // namespace resident::host

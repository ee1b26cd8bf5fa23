#pragma once

#include "host/math/Rect.h"
#include "host/scene/Component.h"
#include "host/ui/EventHandlers.h"
#include "host/ui/UIEvent.h"

namespace resident::host {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

// A scroll view: dragging (or the wheel) moves `content` inside `viewport`
// (its own rectangle when unset) along the enabled axes. Elastic movement
// lets the content go past its ends and springs back; clamped stops at them;
// after a drag the content glides on and slows down (inertia). The normalized
// position is 0..1 along each axis (0 = left / bottom), and every change of it
// reaches onValueChanged. The handlers are virtual so a scroll view that
// hands some drags to another one can take them over.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<SceneObject> content;
    Ref<SceneObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity left after one second
    float scrollSensitivity = 1;
    UIEvent<Vec2> onValueChanged;
    Vec2 velocity;

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
    void SetVerticalNormalizedPosition(float value) { SetNormalized(1, value); }
    void StopMovement() { velocity = {}; }
    bool dragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

protected:
    void Awake() override {}
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    RectTransform* viewRect() const;
    RectTransform* contentRect() const;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 position);
    void SetNormalized(int axis, float value);
    void NotifyIfMoved();

    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 previousPosition_;
    Vec2 lastNormalized_{-1, -1};
    bool dragging_ = false;
};

}  // namespace resident::host

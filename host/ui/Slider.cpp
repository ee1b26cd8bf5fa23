/*
 * Keeps a limited value and shows it by moving the anchors of the fill and the handle. Code and
 * pointer input meet in Set, which limits the value, updates the visuals and then invokes the
 * listeners if it changed. FollowPointer turns a pointer position into a 0..1 fraction of the
 * track, flips it for reversed directions and maps it onto the value range; UpdateVisuals makes
 * the opposite trip.
 */
#include "host/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "host/scene/SceneObject.h"
#include "host/ui/UISystem.h"

namespace resident::host {

bool Slider::horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    // std::clamp needs its lower bound first, and minValue may be the larger of the two.
    float v = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A descending one works: from 10 to 0, value 2.5 gives
    // 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue + (maxValue - minValue) * normalized);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = horizontal() ? 0 : 1;
    auto set = [axis](Vec2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
    if (SceneObject* fill = fillRect.get())
        if (RectTransform* rt = fill->rectTransform()) {
            Vec2 lo{0, 0}, hi{1, 1};
            // At n = 0.3 a reversed fill spans 0.7..1 and a forward one 0..0.3; the other axis
            // keeps its full span.
            if (reversed())
                set(lo, 1 - n);
            else
                set(hi, n);
            rt->setAnchorMin(lo);
            rt->setAnchorMax(hi);
        }
    if (SceneObject* handle = handleRect.get())
        if (RectTransform* rt = handle->rectTransform()) {
            Vec2 lo{0, 0}, hi{1, 1};
            float at = reversed() ? 1 - n : n;
            set(lo, at);
            set(hi, at);
            // Equal anchors on the value axis pin the handle to one point of its parent.
            rt->setAnchorMin(lo);
            rt->setAnchorMax(hi);
        }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
}

void Slider::FollowPointer(const PointerEventData& eventData) {
    // The fill's (or the handle's) parent is the track the value runs along.
    SceneObject* part = fillRect ? fillRect.get() : handleRect.get();
    SceneObject* track = part ? part->parentObject() : nullptr;
    RectTransform* rt = track ? track->rectTransform() : sceneObject().rectTransform();
    if (!rt) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, eventData.position, local)) return;
    Rect r = rt->rect();
    float size = horizontal() ? r.width : r.height;
    if (size <= 0) return;
    // On a track starting at -50 with size 200, local 0 gives 0.25; a reversed slider then takes
    // 0.75.
    float n = horizontal() ? (local.x - r.x) / size : (local.y - r.y) / size;
    n = std::clamp(n, 0.0f, 1.0f);
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    // The base call selects the slider and shows the press before the value jumps to the pointer.
    Selectable::OnPointerDown(eventData);
    if (eventData.button == 0 && IsInteractable()) FollowPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (eventData.button == 0 && IsInteractable()) FollowPointer(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    // The value follows the pointer from the first pixel.
    eventData.useDragThreshold = false;
}

}  // namespace resident::host

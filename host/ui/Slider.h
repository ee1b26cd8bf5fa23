#pragma once

#include "host/ui/Selectable.h"
#include "host/ui/UIEvent.h"

namespace resident::host {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue shown by a fill rectangle that spans
// that fraction of its parent (and a handle placed at it), set in code or by
// pressing and dragging along the slider.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds, with wholeNumbers), updates the rectangles and tells the listeners when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Places the fill and the handle for the current value.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void Set(float value, bool notify);
    void FollowPointer(const PointerEventData& eventData);
    bool horizontal() const;
    bool reversed() const;
    float value_ = 0;
};

}  // namespace resident::host

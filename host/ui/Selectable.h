#pragma once

#include "host/math/Color.h"
#include "host/ui/EventHandlers.h"
#include "host/ui/Graphic.h"

namespace resident::host {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint };

// The tints of a selectable's target graphic in each state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

// The base of widgets the pointer works: it follows hover, press and
// selection and tints its target graphic (by default the graphic on its own
// object) to show them.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    // Interactable and enabled, on an active object.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    SelectionState currentSelectionState() const;
    // Makes this the event system's selected object.
    void Select();

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void ApplyState();
    bool pointerInside() const { return pointerInside_; }
    bool pointerDown() const { return pointerDown_; }

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    bool lastInteractable_ = true;
};

}  // namespace resident::host

/*
 * Combines hover, press and selection flags with interactability into one state and writes that
 * state's color to the target graphic's tint. The event callbacks change a flag and call
 * ApplyState, which works the state out afresh, so no transition needs code of its own. Subclasses
 * that override the lifecycle or pointer methods must call these versions to keep the tint right.
 */
#include "host/ui/Selectable.h"

#include "host/scene/SceneObject.h"
#include "host/ui/EventSystem.h"

namespace resident::host {

// The first match wins. Pressed comes before Selected because a press also selects; moving off
// while holding the button falls back to Selected until the pointer returns.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem::Current().SetSelectedObject(&sceneObject());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    lastInteractable_ = interactable;
    ApplyState();
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = selected_ = false;
    // The tint goes back to white, so the graphic does not keep a state color while this component
    // is off.
    if (Graphic* g = targetGraphic.get()) g->tint = {1, 1, 1, 1};
}

void Selectable::Update() {
    // Switching `interactable` is a plain write: notice it here.
    if (lastInteractable_ != interactable) {
        lastInteractable_ = interactable;
        ApplyState();
    }
}

void Selectable::ApplyState() {
    // A graphic added after this component is still the one on its object.
    if (targetGraphic.empty()) targetGraphic = GetComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g || transition != SelectableTransition::ColorTint) return;
    Color c;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    // The multiplier scales alpha too: the default disabled alpha of 0.5 becomes 1 at a multiplier
    // of 2.
    g->tint = {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    if (IsInteractable()) Select();
    // Recorded even when not interactable: the state stays Disabled, but turns to Pressed if
    // interactable is switched on during the hold.
    pointerDown_ = true;
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    pointerDown_ = false;
    ApplyState();
}

void Selectable::OnSelect(BaseEventData&) {
    selected_ = true;
    ApplyState();
}

void Selectable::OnDeselect(BaseEventData&) {
    selected_ = false;
    ApplyState();
}

}  // namespace resident::host

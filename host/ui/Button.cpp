/*
 * Forwards clicks of button 0 to the listeners while interactable.
 */
#include "host/ui/Button.h"

namespace resident::host {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != 0 || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace resident::host

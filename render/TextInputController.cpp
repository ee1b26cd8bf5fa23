/*
 * Finds the input field beside it on waking and ignores pointer events.
 */
#include "render/TextInputController.h"

#include "host/scene/SceneObject.h"

namespace resident {

void TextInputController::Awake() {
    // An input that was already assigned is kept.
    if (!input) input = GetComponent<host::InputField>();
}

void TextInputController::OnPointerClick(host::PointerEventData&) {}
void TextInputController::OnPointerExit(host::PointerEventData&) {}

}  // namespace resident

#pragma once

#include "host/scene/Component.h"
#include "host/ui/EventHandlers.h"
#include "host/ui/InputField.h"

namespace resident {

// Sits next to a text input field; it finds the field and takes the pointer's
// click and exit over it without acting on them.
class TextInputController final : public host::Component,
                                  public host::IPointerClickHandler,
                                  public host::IPointerExitHandler {
public:
    host::Ref<host::InputField> input;

    void OnPointerClick(host::PointerEventData& eventData) override;
    void OnPointerExit(host::PointerEventData& eventData) override;

protected:
    void Awake() override;
};

}  // namespace resident

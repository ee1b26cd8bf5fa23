#pragma once

#include "host/ui/Selectable.h"
#include "host/ui/UIEvent.h"

namespace resident::host {

// Calls its click listeners when pressed and released over it with the
// primary button, while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace resident::host

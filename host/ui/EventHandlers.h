/*
 * Declares one small interface per pointer or selection event, so a component receives just the
 * events it implements. EventSystem decides when each is sent and to which object, and
 * ExecuteEvents delivers it through the static Invoke. Handlers of one pointer share the same
 * PointerEventData, so what one handler changes is seen by the next.
 */
#pragma once

#include "host/ui/PointerEventData.h"

namespace resident::host {

// The interfaces a component implements to receive events from the event
// system. Each has a static Invoke that ExecuteEvents uses to deliver it.

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    // Also sent to the ancestors of the object under the pointer, outermost first, unless they are
    // already entered.
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
    static void Invoke(IPointerEnterHandler& h, PointerEventData& d) { h.OnPointerEnter(d); }
};

// Moving between two children of one parent sends this to the old child but not to the parent.
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
    static void Invoke(IPointerExitHandler& h, PointerEventData& d) { h.OnPointerExit(d); }
};

// The object that handles this owns the press and later gets the matching up event.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
    static void Invoke(IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); }
};

// Can arrive before the button is released, when a drag takes over on a different object; no
// second one follows.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
    static void Invoke(IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); }
};

// Sent after OnPointerUp for whichever button was pressed, so a handler that wants one button must
// check it.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
    static void Invoke(IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); }
};

// Sent on press to the object that would receive a drag, before any movement.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
    static void Invoke(IInitializePotentialDragHandler& h, PointerEventData& d) { h.OnInitializePotentialDrag(d); }
};

// Sent once per drag, with delta covering the whole movement since the press.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
    static void Invoke(IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); }
};

// Drag targets are looked up by this interface, so implementing only the begin or end handler does
// not make an object draggable.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
    static void Invoke(IDragHandler& h, PointerEventData& d) { h.OnDrag(d); }
};

// Sent only if the drag really began, and after any OnDrop.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
    static void Invoke(IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); }
};

// Goes to what lies under the pointer at release, not to the dragged object.
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
    static void Invoke(IDropHandler& h, PointerEventData& d) { h.OnDrop(d); }
};

// The scroll amount is valid only during the call; it is zeroed afterwards.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
    static void Invoke(IScrollHandler& h, PointerEventData& d) { h.OnScroll(d); }
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
    static void Invoke(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
};

// Sent while the old object is still the selected one.
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
    static void Invoke(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
};

}  // namespace resident::host

#pragma once

#include <exception>
#include <string>
#include <vector>

#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/ui/EventHandlers.h"

namespace resident::host {

// Delivering one kind of event to an object, as the event system does and as
// a handler does when it hands an event on (a scroll view passing a drag to
// the scroll view around it):
//   ExecuteEvents::Execute<IBeginDragHandler>(parent, eventData);
namespace ExecuteEvents {

// Calls the handler of every enabled component of `target` that implements H.
// True when at least one was called. An exception from a handler is logged
// and the others still run.
template <class H, class D>
bool Execute(SceneObject* target, D& eventData) {
    if (!target || !target->activeInHierarchy() || target->isDestroyed()) return false;
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            H::Invoke(*dynamic_cast<H*>(c), eventData);
        } catch (const std::exception& e) {
            Log::Error(std::string("[EventSystem] ") + e.what());
        }
    }
    return !handlers.empty();
}

// Whether an enabled component of `target` implements H.
template <class H>
bool CanHandleEvent(const SceneObject* target) {
    if (!target || !target->activeInHierarchy()) return false;
    for (const auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first of `start` and its ancestors that can handle H, or null.
template <class H>
SceneObject* GetEventHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parentObject())
        if (CanHandleEvent<H>(o)) return o;
    return nullptr;
}

// Delivers the event to the first of `start` and its ancestors that handles it; that object, or null.
template <class H, class D>
SceneObject* ExecuteHierarchy(SceneObject* start, D& eventData) {
    SceneObject* handler = GetEventHandler<H>(start);
    if (handler) Execute<H>(handler, eventData);
    return handler;
}

}  // namespace ExecuteEvents

}  // namespace resident::host

/*
 * Turns the frame's queued pointer input into enter, exit, press, drag, click, drop, scroll and
 * selection events. A frame hook runs Process in the early update; each input event first moves
 * the pointer, which refreshes what lies under it, and then presses, releases or scrolls there.
 * One PointerEventData carries the state from press to release, so the steps depend on its fields
 * being set and cleared in order. Handlers can destroy objects, so targets are held as Refs and
 * fetched again after events are sent.
 */
#include "host/ui/EventSystem.h"

#include <algorithm>

#include "host/time/Time.h"
#include "host/ui/ExecuteEvents.h"
#include "host/ui/UISystem.h"

namespace resident::host {
namespace {
// Measured from press to press in unscaled time, so pausing the game does not affect it.
constexpr double kDoubleClickSeconds = 0.3;

bool Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* o) {
    return std::any_of(list.begin(), list.end(), [o](const Ref<SceneObject>& r) { return r.Is(o); });
}
}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    hook_ = engine.AddFrameHook(FramePhase::EarlyUpdate, [this] { Process(); });
}

EventSystem::~EventSystem() {
    // The hook captures this object, so it must not outlive it.
    engine_.RemoveFrameHook(hook_);
}

EventSystem& EventSystem::Current() {
    return Engine::Current().Service<EventSystem>();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPosition) const {
    auto* ui = engine_.FindService<UISystem>();
    return ui ? ui->Raycast(screenPosition) : std::vector<RaycastResult>{};
}

// The first raycast result counts as the hit; an empty result means the pointer is over nothing.
RaycastResult EventSystem::Hit(Vec2 position) const {
    auto hits = RaycastAll(position);
    return hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::SetSelectedObject(SceneObject* selected) {
    // Calls made from inside a select or deselect handler are ignored, which prevents endless
    // recursion between handlers that move the selection.
    if (selecting_ || selected_.Is(selected)) return;
    selecting_ = true;
    BaseEventData data;
    if (SceneObject* old = selected_.get()) ExecuteEvents::Execute<IDeselectHandler>(old, data);
    // Changed between the two events: deselect handlers still see the old selection, select
    // handlers see the new one.
    selected_ = selected;
    if (selected) ExecuteEvents::Execute<ISelectHandler>(selected, data);
    selecting_ = false;
}

void EventSystem::Process() {
    if (!enabled || !engine_.FindService<UISystem>()) return;
    for (const PointerEvent& e : Input::pointerEvents()) {
        switch (e.kind) {
            case PointerEventKind::Move:
                Move(e.position);
                break;
            case PointerEventKind::Down:
                // Moving first makes the press act on what is under its own position, even if no
                // separate move event was queued.
                Move(e.position);
                Press(e.position, e.button);
                break;
            case PointerEventKind::Up:
                Move(e.position);
                Release(e.position, e.button);
                break;
            case PointerEventKind::Scroll:
                Move(e.position);
                Scroll(e.position, e.scrollDelta);
                break;
        }
    }
    // The interface may have moved under a still pointer (once there has been one).
    if (pointerSeen_) Hover(Hit(pointer_.position));
}

void EventSystem::Move(Vec2 position) {
    pointerSeen_ = true;
    // The delta needs the old position, so it is taken before the position is overwritten.
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    pointer_.Reset();
    // Hover comes before dragging so that drag handlers see the current raycast.
    Hover(Hit(position));
    if (pressed_ && pointer_.IsPointerMoving()) Drag();
}

void EventSystem::Hover(const RaycastResult& hit) {
    pointer_.pointerCurrentRaycast = hit;
    EnterAndExit(hit.sceneObject.get());
}

// Keeps `hovered` as the chain of entered objects, outermost first. Going from A to its sibling B
// inside a panel keeps the panel, exits A and enters B.
void EventSystem::EnterAndExit(SceneObject* target) {
    if (!target) {
        // Leaving everything runs backwards through the list, so the innermost object exits first.
        for (auto it = pointer_.hovered.rbegin(); it != pointer_.hovered.rend(); ++it)
            if (SceneObject* o = it->get()) ExecuteEvents::Execute<IPointerExitHandler>(o, pointer_);
        pointer_.hovered.clear();
        pointer_.pointerEnter.reset();
        return;
    }
    // Process calls this every frame, so an unchanged target must not repeat its events.
    if (pointer_.pointerEnter.Is(target)) return;
    // Objects that contain both the old and the new target stay entered.
    std::vector<Ref<SceneObject>> keep;
    for (const Ref<SceneObject>& h : pointer_.hovered) {
        SceneObject* o = h.get();
        bool ancestor = false;
        // A destroyed object gives null here, matches no ancestor and so drops out of the list
        // without an event.
        for (SceneObject* t = target; t && !ancestor; t = t->parentObject()) ancestor = t == o;
        if (ancestor)
            keep.push_back(h);
        else if (o)
            ExecuteEvents::Execute<IPointerExitHandler>(o, pointer_);
    }
    pointer_.hovered = std::move(keep);
    pointer_.pointerEnter = target;
    std::vector<SceneObject*> entering;
    for (SceneObject* t = target; t; t = t->parentObject())
        if (!Contains(pointer_.hovered, t)) entering.push_back(t);
    // Outer objects first, as the pointer crosses their edges first.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        // Recorded before its handler runs, so the handler already finds the object in `hovered`.
        pointer_.hovered.emplace_back(*it);
        ExecuteEvents::Execute<IPointerEnterHandler>(*it, pointer_);
    }
}

// Starts a press: it resets the click and drag state, updates the selection, then settles who owns
// the press and who would be dragged.
void EventSystem::Press(Vec2 position, int button) {
    if (pressed_) return;  // one button at a time: the first one pressed owns the pointer
    SceneObject* current = pointer_.pointerCurrentRaycast.sceneObject.get();
    pointer_.Reset();
    pointer_.button = button;
    pointer_.pressPosition = position;
    pointer_.pointerPressRaycast = pointer_.pointerCurrentRaycast;
    pointer_.eligibleForClick = true;
    pointer_.dragging = false;
    pointer_.useDragThreshold = true;
    pointer_.delta = {};
    pressed_ = true;
    // Pressing elsewhere takes the selection away from what had it.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(current) != currentSelectedObject()) SetSelectedObject(nullptr);
    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, pointer_);
    // Without a down handler the click handler owns the press, so an object that only handles
    // clicks can still be clicked.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    double now = Time::unscaledTime();
    // Presses on the same object at 1.0 and 1.2 seconds count as 2; one at 1.6 starts again at 1,
    // being 0.4 after the last.
    if (pressed && pointer_.lastPress.Is(pressed) && now - pointer_.clickTime < kDoubleClickSeconds)
        ++pointer_.clickCount;
    else
        pointer_.clickCount = 1;
    pointer_.clickTime = now;
    pointer_.pointerPress = pressed;
    pointer_.rawPointerPress = current;
    // Found separately from the press owner, so a button inside a draggable list can take the
    // press while the list takes the drag.
    pointer_.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
    if (SceneObject* drag = pointer_.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, pointer_);
}

// Called for each movement while pressed; nothing is dragged until the pointer has gone far enough
// from the press position.
void EventSystem::Drag() {
    SceneObject* drag = pointer_.pointerDrag.get();
    if (!drag) return;
    if (!pointer_.dragging) {
        float moved = (pointer_.position - pointer_.pressPosition).magnitude();
        // With a threshold of 10, a press at (100, 100) becomes a drag at (106, 108), exactly 10
        // away. Clearing useDragThreshold in OnInitializePotentialDrag skips this wait.
        if (pointer_.useDragThreshold && moved < pixelDragThreshold) return;
        // The first drag event carries the whole movement since the press.
        Vec2 step = pointer_.delta;
        pointer_.delta = pointer_.position - pointer_.pressPosition;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, pointer_);
        // The OnDrag that follows in the same call gets only the latest step, not the whole
        // movement again.
        pointer_.delta = step;
        pointer_.dragging = true;
        // A press that became a drag is no click, even for an object that handles both.
        pointer_.eligibleForClick = false;
    }
    // The press ends for whoever took it, if that is not who is dragged.
    if (SceneObject* press = pointer_.pointerPress.get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, pointer_);
        pointer_.eligibleForClick = false;
        pointer_.pointerPress.reset();
        pointer_.rawPointerPress.reset();
    }
    // Fetched again because the handlers above may have destroyed the dragged object.
    if (SceneObject* d = pointer_.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(d, pointer_);
}

// Ends the press in a fixed order: up, then click or drop, then end of drag. Releasing a button
// other than the one that began the press is ignored.
void EventSystem::Release(Vec2, int button) {
    if (!pressed_ || button != pointer_.button) return;
    pressed_ = false;
    SceneObject* current = pointer_.pointerCurrentRaycast.sceneObject.get();
    if (SceneObject* press = pointer_.pointerPress.get()) ExecuteEvents::Execute<IPointerUpHandler>(press, pointer_);
    // A click needs the object under the pointer to lead to the same handler that owns the press,
    // so sliding off before release cancels it.
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // Read again, since the up handler may have destroyed the object.
    SceneObject* press = pointer_.pointerPress.get();
    if (press && press == clickHandler && pointer_.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, pointer_);
    else if (pointer_.dragging && current)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, pointer_);
    // Kept for the next press's click count. If a drag took the press away this is empty, so the
    // count restarts at 1.
    pointer_.lastPress = pointer_.pointerPress;
    pointer_.eligibleForClick = false;
    pointer_.pointerPress.reset();
    pointer_.rawPointerPress.reset();
    if (SceneObject* drag = pointer_.pointerDrag.get(); drag && pointer_.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, pointer_);
    // Cleared only after the drop and end handlers, which therefore still see the drag as under
    // way.
    pointer_.dragging = false;
    pointer_.pointerDrag.reset();
}

// Offers the scroll to the object under the pointer and its ancestors, independently of any press.
void EventSystem::Scroll(Vec2, Vec2 delta) {
    pointer_.scrollDelta = delta;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(pointer_.pointerCurrentRaycast.sceneObject.get(), pointer_);
    // Zeroed so that later events sharing this data do not report an old scroll.
    pointer_.scrollDelta = {};
}

}  // namespace resident::host

#pragma once

#include <vector>

#include "host/input/Input.h"
#include "host/scene/Engine.h"
#include "host/ui/PointerEventData.h"

namespace resident::host {

// Turns the pointer's moves, presses, releases and wheel into events for the
// user interface, once a frame right after input is published (before any
// component updates). The target is the topmost raycast graphic under the
// pointer (UISystem::Raycast: later canvases and later siblings on top), and
// each event goes to the nearest object at or above it that handles it:
// enter/exit to every object the pointer comes into or leaves, down/up/click
// to the object that took the press, a drag (past `pixelDragThreshold`) to the
// nearest drag handler, the wheel to the nearest scroll handler. Handlers can
// hand an event on with ExecuteEvents::Execute. Pressing outside the selected
// object deselects it.
class EventSystem final : public EngineService {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    static EventSystem& Current();

    bool enabled = true;
    float pixelDragThreshold = 10;

    SceneObject* currentSelectedObject() const { return selected_.get(); }
    // Sends deselect to the previous object and select to the new one.
    void SetSelectedObject(SceneObject* selected);
    // Whether the pointer is over a raycast target.
    bool IsPointerOverObject() const { return pointer_.pointerEnter.alive(); }
    const PointerEventData& pointer() const { return pointer_; }
    std::vector<RaycastResult> RaycastAll(Vec2 screenPosition) const;

    // One frame of pointer events; the frame hook calls it.
    void Process();

private:
    void Move(Vec2 position);
    void Press(Vec2 position, int button);
    void Release(Vec2 position, int button);
    void Scroll(Vec2 position, Vec2 delta);
    void Hover(const RaycastResult& hit);
    void EnterAndExit(SceneObject* target);
    void Drag();
    RaycastResult Hit(Vec2 position) const;

    Engine& engine_;
    Engine::HookId hook_ = 0;
    PointerEventData pointer_;
    Ref<SceneObject> selected_;
    bool pressed_ = false;
    bool pointerSeen_ = false;
    bool selecting_ = false;
};

}  // namespace resident::host

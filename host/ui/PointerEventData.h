#pragma once

#include <vector>

#include "host/math/Vector.h"
#include "host/object/Object.h"

namespace resident::host {

class Camera;
class Canvas;
class Graphic;
class SceneObject;

// What an event carries to its handlers. A handler that consumes it calls Use().
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    bool used_ = false;
};

// One graphic found under a screen point. `depth` counts draw order over the
// whole frame: the highest depth is drawn last, so it is on top.
struct RaycastResult {
    Ref<SceneObject> sceneObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Ref<Camera> eventCamera;  // empty for screen-overlay canvases
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = -1;
    Vec2 screenPosition;
    bool isValid() const { return sceneObject.alive(); }
};

// The pointer as the event system follows it. Positions are screen pixels from
// the lower-left corner.
class PointerEventData final : public BaseEventData {
public:
    int button = 0;  // 0 primary, 1 secondary, 2 middle
    Vec2 position;
    Vec2 delta;  // since the previous event of this pointer
    Vec2 pressPosition;
    Vec2 scrollDelta;
    int clickCount = 0;
    double clickTime = 0;  // unscaled time of the last click
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<SceneObject> pointerEnter;     // the object the pointer is over (the handler of enter, if any)
    Ref<SceneObject> pointerPress;     // the object that took the press
    Ref<SceneObject> rawPointerPress;  // the object under the pointer when it was pressed
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag;  // the object that receives the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;  // the objects that got enter and no exit yet

    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.get(); }
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace resident::host

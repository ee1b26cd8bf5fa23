/*
 * Finds the canvas above this object and sets the own canvas's order relative to it. Enabling
 * applies this only when AutoApply is set, but registers the instance in either case; disabling
 * removes it.
 */
#include "render/CanvasControl.h"

#include "host/scene/SceneObject.h"
#include "host/tween/Tween.h"
#include "host/ui/Canvas.h"

namespace resident {

void CanvasControl::OnEnable() {
    if (!MyCanvas) MyCanvas = GetComponent<host::Canvas>();
    if (AutoApply) {
        if (!sceneObject().parentObject()) {
            // Not placed yet: apply on a later frame, once it has a parent.
            host::Ref<CanvasControl> self(this);
            // The reference is checked when the call runs, as the control may be gone by then.
            host::Tween::DelayedCall(&sceneObject(), 0, [self] {
                if (CanvasControl* control = self.get()) control->Apply(true);
            });
        } else {
            Apply(true);
        }
    }
    AllInstances.value()[this] = true;
}

void CanvasControl::OnDisable() {
    AllInstances.value().erase(this);
}

void CanvasControl::Apply(bool forceGetParent) {
    host::SceneObject* parent = sceneObject().parentObject();
    if (!parent) return;
    // The search starts at the parent object, so the control's own canvas is not found as the one
    // above.
    if (!ParentCanvas || forceGetParent) ParentCanvas = parent->GetComponentInParent<host::Canvas>(true);
    host::Canvas* above = ParentCanvas.get();
    if (!above) return;
    if (!MyCanvas) MyCanvas = GetComponent<host::Canvas>();
    host::Canvas* mine = MyCanvas.get();
    if (!mine) return;
    mine->overrideSorting = true;
    // An order of 10 above and a delta of 5 give 15.
    mine->sortingOrder = above->sortingOrder + SortingOrderDelta;
}

}  // namespace resident

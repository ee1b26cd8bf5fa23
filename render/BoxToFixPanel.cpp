/*
 * Waits for the delay, then copies the panel's width and height into its collider once; later
 * changes of the panel are not followed.
 */
#include "render/BoxToFixPanel.h"

#include "host/physics/BoxCollider2D.h"
#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "host/tween/Tween.h"

namespace resident {

void BoxToFixPanel::Start() {
    host::SceneObject& go = sceneObject();
    auto* collider = GetComponent<host::BoxCollider2D>();
    if (!go.rectTransform() || !collider) return;
    // References let the callback notice that the panel or collider has gone during the delay and
    // do nothing.
    host::Ref<host::BoxCollider2D> box(collider);
    host::Ref<host::SceneObject> panel(&go);
    host::Tween::DelayedCall(&go, DelayTime, [box, panel] {
        host::BoxCollider2D* c = box.get();
        host::SceneObject* p = panel.get();
        if (!c || !p) return;
        const host::Rect r = p->rectTransform()->rect();
        c->size = {r.width, r.height};
    });
}

}  // namespace resident

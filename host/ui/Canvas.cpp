/*
 * Resolves how a canvas relates to the canvases above it: its root, the canvas whose sorting it
 * uses and the camera that sees it. These answers are worked out by walking up the parents on each
 * call, so reparenting or disabling a canvas takes effect at once.
 */
#include "host/ui/Canvas.h"

#include "host/graphics/Camera.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UISystem.h"

namespace resident::host {

// Disabled canvases are passed over, so a canvas under a disabled one belongs to the next enabled
// canvas further up.
Canvas* Canvas::parentCanvas() const {
    SceneObject* parent = sceneObject().parentObject();
    for (SceneObject* o = parent; o; o = o->parentObject())
        for (Canvas* c : o->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

// The loop ends because a root draws separately, so parentCanvas() is not null where it is
// followed. If A overrides sorting with order 5, a plain canvas inside A also gets 5.
const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->drawsSeparately()) c = c->parentCanvas();
    return c;
}

int Canvas::renderOrder() const {
    return sortingCanvas()->sortingOrder;
}

int Canvas::renderLayer() const {
    return sortingCanvas()->sortingLayerID;
}

// Only the root's render mode and camera count; those set on a nested canvas are ignored.
Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->worldCamera.get();
        case RenderMode::WorldSpace:
            return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

void Canvas::OnEnable() {
    // A fresh number is taken on each enable.
    enableSequence_ = UISystem::Current().Register(*this);
}

void Canvas::OnDisable() {
    UISystem::Current().Unregister(*this);
}

}  // namespace resident::host

/*
 * Resizes an object's rectangle to the preferred size of the first active layout element among its
 * components, per axis as configured. Without a rectangle or such an element it changes nothing.
 */
#include "host/ui/ContentSizeFitter.h"

#include "host/scene/SceneObject.h"

namespace resident::host {

void ContentSizeFitter::SetLayout() {
    RectTransform* rt = sceneObject().rectTransform();
    if (!rt) return;
    ILayoutElement* element = nullptr;
    for (const auto& c : sceneObject().components())
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get()); e && c->isActiveAndEnabled()) {
            element = e;
            break;
        }
    if (!element) return;
    // Measured once before either axis changes, so both axes use the same measurement.
    Vec2 preferred = element->preferredSize();
    if (horizontalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, preferred.x);
    if (verticalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, preferred.y);
}

}  // namespace resident::host

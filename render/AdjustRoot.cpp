/*
 * Pulls a root rectangle's top and bottom edges inward by the insets, the opposite signs to
 * AdjustFullScreenPanel. Awake saves the authored offsets and Apply counts from them, so a changed
 * inset replaces the old one instead of adding to it.
 */
#include "render/AdjustRoot.h"

#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "render/NotchHelper.h"

namespace resident {

host::RectTransform* AdjustRoot::rectTransform() const {
    return sceneObject().rectTransform();
}

float AdjustRoot::GetWidth() const {
    const host::RectTransform* rt = rectTransform();
    // An object without a rectangle reports 0.
    return rt ? rt->rect().width : 0;
}

float AdjustRoot::GetHeight() const {
    const host::RectTransform* rt = rectTransform();
    return rt ? rt->rect().height : 0;
}

void AdjustRoot::Awake() {
    if (const host::RectTransform* rt = rectTransform()) {
        _startOffset = rt->offsetMax();
        _startOffsetMin = rt->offsetMin();
    }
}

void AdjustRoot::Apply() {
    host::RectTransform* rt = rectTransform();
    if (!rt) return;
    const float k = PixelsToUnits();
    rt->setOffsetMax({_startOffset.x, _startOffset.y - NotchHelper::NotchTop() * k});
    rt->setOffsetMin({_startOffsetMin.x, _startOffsetMin.y + NotchHelper::NotchDown() * k});
}

}  // namespace resident

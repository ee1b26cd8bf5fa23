/*
 * Moves a panel's top and bottom edges outward by the insets, converted from pixels to reference
 * units. Awake must save the authored offsets before Apply runs, since Apply counts from them.
 */
#include "render/AdjustFullScreenPanel.h"

#include "host/scene/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "render/NotchHelper.h"

namespace resident {

host::RectTransform* AdjustFullScreenPanel::_rectTransform() const {
    return sceneObject().rectTransform();
}

void AdjustFullScreenPanel::Awake() {
    if (const host::RectTransform* rt = _rectTransform()) {
        _startOffsetMin = rt->offsetMin();
        _startOffsetMax = rt->offsetMax();
    }
}

void AdjustFullScreenPanel::Apply() {
    host::RectTransform* rt = _rectTransform();
    if (!rt) return;
    const float k = PixelsToUnits();
    // Starting from the saved offset keeps the panel from growing with each apply.
    rt->setOffsetMax({_startOffsetMax.x, _startOffsetMax.y + NotchHelper::NotchTop() * k});
    rt->setOffsetMin({_startOffsetMin.x, _startOffsetMin.y - NotchHelper::NotchDown() * k});
}

}  // namespace resident

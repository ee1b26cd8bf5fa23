#pragma once

#include "host/math/Vector.h"
#include "render/ScreenAdjuster.h"

namespace resident {

namespace host {
class RectTransform;
}

// Extends a panel into the cutout areas: its top edge goes up by the top
// inset and its bottom edge down by the bottom one.
class AdjustFullScreenPanel final : public ScreenAdjuster {
public:
    host::RectTransform* _rectTransform() const;
    void Apply() override;

    host::Vec2 _startOffsetMin;
    host::Vec2 _startOffsetMax;

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
};

}  // namespace resident

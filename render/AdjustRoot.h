#pragma once

#include "host/math/Vector.h"
#include "render/ScreenAdjuster.h"

namespace resident {

namespace host {
class RectTransform;
}

// Shrinks a full-screen root rectangle vertically to the safe area: its top
// edge comes down by the top inset and its bottom edge up by the bottom one.
class AdjustRoot final : public ScreenAdjuster {
public:
    host::RectTransform* rectTransform() const;
    float GetWidth() const;
    float GetHeight() const;
    void Apply() override;

    host::Vec2 _startOffset;     // top-right offset at creation
    host::Vec2 _startOffsetMin;  // bottom-left offset at creation

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
};

}  // namespace resident

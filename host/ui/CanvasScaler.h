#pragma once

#include "host/math/Vector.h"
#include "host/scene/Component.h"

namespace resident::host {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Sets the scale of the root canvas on its object every frame, so a layout
// authored for one screen fits others: a constant factor, or the screen
// compared with a reference resolution. MatchWidthOrHeight blends the width
// ratio (0) and the height ratio (1) logarithmically.
class CanvasScaler final : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;

    // The canvas scale for a screen of that size in pixels.
    float ComputeScaleFactor(Vec2 screenSize) const;
};

}  // namespace resident::host

#pragma once

#include <cstdint>

#include "host/object/Object.h"
#include "host/scene/Component.h"

namespace resident::host {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a user interface, or a nested part of one. A root canvas
// covers the screen (overlay: drawn after every camera in screen pixels;
// camera: a plane `planeDistance` in front of `worldCamera`, drawn with that
// camera's transparent geometry; world: placed by its own transform). Canvases
// draw in ascending (sorting layer, sorting order), equal ones in the order
// they were enabled. A nested canvas draws inside its parent's order unless
// it overrides sorting, in which case its own sorting order places it.
class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    bool overrideSorting = false;
    int sortingOrder = 0;
    int sortingLayerID = 0;
    // Screen pixels per canvas unit of a root canvas; a CanvasScaler sets it.
    float scaleFactor = 1;
    float referencePixelsPerUnit = 100;

    // The nearest canvas above this object (not this one), or null.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    Canvas* rootCanvas() const;
    // Roots and canvases that override sorting are ordered on their own.
    bool drawsSeparately() const { return isRootCanvas() || overrideSorting; }
    // The sorting order and layer this canvas is drawn with: its own when it
    // is ordered on its own, otherwise those of the canvas it is drawn inside.
    int renderOrder() const;
    int renderLayer() const;
    // The camera that sees the canvas (null for a screen overlay).
    Camera* eventCamera() const;
    std::uint64_t enableSequence() const { return enableSequence_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const Canvas* sortingCanvas() const;
    std::uint64_t enableSequence_ = 0;
};

}  // namespace resident::host

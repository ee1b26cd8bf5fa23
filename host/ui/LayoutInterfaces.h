#pragma once

#include "host/math/Vector.h"

namespace resident::host {

// A component whose content has a natural size (a text, a layout group), for ContentSizeFitter.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual Vec2 preferredSize() const = 0;
};

// A component that places the children of its rectangle (a grid). The UI runs
// every controller of a canvas, parents before children, before it draws or
// hit-tests the canvas.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout() = 0;
};

}  // namespace resident::host

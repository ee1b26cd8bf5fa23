#pragma once

#include "host/scene/Component.h"
#include "host/ui/LayoutInterfaces.h"

namespace resident::host {

enum class FitMode { Unconstrained, PreferredSize };

// Sizes its own rectangle to the preferred size of a layout element on the
// same object (a grid's content, a text), along the axes it is set for.
// Runs before the layout controllers of its object.
class ContentSizeFitter final : public Component, public ILayoutController {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout() override;
};

}  // namespace resident::host

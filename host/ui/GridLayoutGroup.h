#pragma once

#include "host/math/Vector.h"
#include "host/scene/Component.h"
#include "host/ui/LayoutInterfaces.h"
#include "host/ui/TextLayout.h"

namespace resident::host {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Places the active children of its rectangle in cells of `cellSize`, filling
// rows (or columns) from a corner; as many columns as fit unless a constraint
// fixes their (or the rows') number. The grid as a whole sits in the padded
// rectangle by `childAlignment`.
class GridLayoutGroup final : public Component, public ILayoutController, public ILayoutElement {
public:
    int paddingLeft = 0;
    int paddingRight = 0;
    int paddingTop = 0;
    int paddingBottom = 0;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    // The size that holds every child at the current width (flexible or fixed columns) or height (fixed rows).
    Vec2 preferredSize() const override;

private:
    int CellsAlong(int axis, float size) const;
};

}  // namespace resident::host

/*
 * Arranges a rectangle's active children in equal cells and reports the size such a grid needs.
 * Both SetLayout and preferredSize take their children from LaidOutChildren and derive columns and
 * rows from the constraint, or from what fits when it is flexible. SetLayout then aligns the block
 * of used cells and overwrites each child's anchors, size and position.
 */
#include "host/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/scene/SceneObject.h"

namespace resident::host {
namespace {

// Sibling order is kept, as it decides which cell a child gets. Inactive children and those
// without a RectTransform take no cell.
std::vector<RectTransform*> LaidOutChildren(const SceneObject& object) {
    std::vector<RectTransform*> out;
    for (const auto& child : object.childObjects())
        if (child->activeSelf())
            if (RectTransform* rt = child->rectTransform()) out.push_back(rt);
    return out;
}

int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : a;
}

}  // namespace

// n cells need only n - 1 gaps, so one gap is added to the room before dividing: 320 wide with
// cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from losing a cell
// that fits exactly.
int GridLayoutGroup::CellsAlong(int axis, float size) const {
    float padding =
        axis == 0 ? static_cast<float>(paddingLeft + paddingRight) : static_cast<float>(paddingTop + paddingBottom);
    float cell = axis == 0 ? cellSize.x : cellSize.y;
    float gap = axis == 0 ? spacing.x : spacing.y;
    if (cell + gap <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((size - padding + gap + 0.001f) / (cell + gap))));
}

Vec2 GridLayoutGroup::preferredSize() const {
    RectTransform* rt = sceneObject().rectTransform();
    int n = static_cast<int>(LaidOutChildren(sceneObject()).size());
    Vec2 size = rt ? rt->rect().size() : Vec2{};
    int columns = 1, rows = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
        rows = std::max(1, CeilDiv(n, columns));
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = std::max(1, CeilDiv(n, rows));
    } else {
        // Only the width limits a flexible grid here, and the rows follow from it. Columns stop at
        // the number of children, so spare width isn't asked for; no children still give one cell.
        columns = std::clamp(CellsAlong(0, size.x), 1, std::max(1, n));
        rows = std::max(1, CeilDiv(n, columns));
    }
    auto c = static_cast<float>(columns), r = static_cast<float>(rows);
    return {static_cast<float>(paddingLeft + paddingRight) + c * cellSize.x + (c - 1) * spacing.x,
            static_cast<float>(paddingTop + paddingBottom) + r * cellSize.y + (r - 1) * spacing.y};
}

void GridLayoutGroup::SetLayout() {
    RectTransform* rt = sceneObject().rectTransform();
    if (!rt) return;
    std::vector<RectTransform*> children = LaidOutChildren(sceneObject());
    int n = static_cast<int>(children.size());
    // The clamps below need an upper bound of at least 1, which an empty grid would not give.
    if (n == 0) return;
    Vec2 size = rt->rect().size();
    int countX = 1, countY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        countX = std::max(1, constraintCount);
        countY = CeilDiv(n, countX);
    } else if (constraint == GridConstraint::FixedRowCount) {
        countY = std::max(1, constraintCount);
        countX = CeilDiv(n, countY);
    } else {
        countX = CellsAlong(0, size.x);
        countY = CellsAlong(1, size.y);
    }
    bool byRows = startAxis == GridAxis::Horizontal;
    int perLine = byRows ? countX : countY;
    // Counts are cut to the cells in use, so alignment ignores empty lines. Five children filling
    // rows where 3 by 4 cells fit give actualX 3 and actualY 2.
    int actualX = byRows ? std::clamp(countX, 1, n) : std::clamp(countX, 1, CeilDiv(n, perLine));
    int actualY = byRows ? std::clamp(countY, 1, CeilDiv(n, perLine)) : std::clamp(countY, 1, n);
    Vec2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                  static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    // The remainder by 3 picks the horizontal share of free space and the quotient the vertical
    // one, each 0, 0.5 or 1. A value of 5 gives 1 across and 0.5 down.
    float alignX = static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f;
    float alignY = static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f;
    float startX = static_cast<float>(paddingLeft) +
                   (size.x - static_cast<float>(paddingLeft + paddingRight) - required.x) * alignX;
    float startY = static_cast<float>(paddingTop) +
                   (size.y - static_cast<float>(paddingTop + paddingBottom) - required.y) * alignY;
    bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
    bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x = byRows ? i % perLine : i / perLine;
        int y = byRows ? i / perLine : i % perLine;
        if (fromRight) x = actualX - 1 - x;
        if (fromBottom) y = actualY - 1 - y;
        // Cells are measured from the top-left corner, x to the right and y down.
        float left = startX + (cellSize.x + spacing.x) * static_cast<float>(x);
        float top = startY + (cellSize.y + spacing.y) * static_cast<float>(y);
        RectTransform* child = children[static_cast<std::size_t>(i)];
        // Both anchors sit at the parent's top-left corner, so sizeDelta is the child's whole size
        // and positions below that corner are negative.
        child->setAnchorMin({0, 1});
        child->setAnchorMax({0, 1});
        child->setSizeDelta(cellSize);
        Vec2 pivot = child->pivot();
        // The position is that of the pivot, not the cell's corner. A 100 by 100 cell at left 110,
        // top 0 with a centred pivot goes to (160, -50).
        child->setAnchoredPosition({left + cellSize.x * pivot.x, -top - cellSize.y * (1 - pivot.y)});
    }
}

}  // namespace resident::host

/*
 * Places child rects in a grid. SetLayout collects the active children, works out how many cells
 * go along each axis, aligns the block of cells actually used inside the padding, then writes
 * anchors, size and position into each child. LayoutRebuilder runs the same step down a whole
 * tree, a group before the groups inside its cells.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void GridLayoutGroup::SetLayout() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*>& items = items_;
    items.clear();
    for (Transform* t : gameObject()->transform.children()) {
        GameObject* child = t->gameObject();
        // Inactive children are dropped before counting, so they leave no gap in the grid.
        if (!child->activeSelf()) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) items.push_back(rt);
    }
    const int n = int(items.size());
    if (n == 0) return;

    const Vec2 size = self->Size();
    const float availW = size.x - padding.left - padding.right;
    const float availH = size.y - padding.top - padding.bottom;
    // A row of k cells has only k - 1 gaps, so one gap is added to the space before dividing: 320
    // wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding error
    // from losing a cell that fits exactly.
    auto fit = [](float avail, float cell, float gap) {
        if (cell + gap <= 0) return 1;
        return std::max(1, int(std::floor((avail + gap + 0.001f) / (cell + gap))));
    };

    int countX = 1, countY = 1;
    const int fixed = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            countX = fixed;
            // Division rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
            countY = (n + fixed - 1) / fixed;
            break;
        case Constraint::FixedRowCount:
            countY = fixed;
            countX = (n + fixed - 1) / fixed;
            break;
        case Constraint::Flexible:
            countX = fit(availW, cellSize.x, spacing.x);
            countY = fit(availH, cellSize.y, spacing.y);
            break;
    }

    // perMain is where the fill wraps; the actual counts cover only cells in use, so 2 items with
    // room for 5 columns are aligned as a block of 2.
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = countX;
        actualX = std::clamp(countX, 1, n);
        actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
    }

    const float needW = actualX * cellSize.x + (actualX - 1) * spacing.x;
    const float needH = actualY * cellSize.y + (actualY - 1) * spacing.y;
    const float startX = padding.left + (availW - needW) * AnchorX(childAlignment);
    const float startY = padding.top + (availH - needH) * AnchorYDown(childAlignment);
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    for (int i = 0; i < n; ++i) {
        int col, row;
        if (startAxis == Axis::Horizontal) {
            col = i % perMain;
            row = i / perMain;
        } else {
            row = i % perMain;
            col = i / perMain;
        }
        // Mirrors within the used columns: of 3, column 0 becomes 2.
        if (fromRight) col = actualX - 1 - col;
        if (fromBottom) row = actualY - 1 - row;
        RectTransform* rt = items[i];
        const float x = startX + col * (cellSize.x + spacing.x);
        const float yDown = startY + row * (cellSize.y + spacing.y);
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = cellSize;
        // The position is that of the child's pivot, with y turned to point up: a first cell of
        // 100 x 100 at the corner with a centred pivot gets (50, -50).
        rt->anchoredPosition = {x + rt->pivot.x * cellSize.x, -(yDown + (1 - rt->pivot.y) * cellSize.y)};
    }
}

namespace {
void RebuildBelow(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    // Parents first: a group's cells may hold groups of their own.
    go->ForEachComponent<GridLayoutGroup>([](GridLayoutGroup* g) {
        if (g->enabled()) g->SetLayout();
    });
    for (Transform* t : go->transform.children()) RebuildBelow(t->gameObject());
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect && rect->gameObject()) RebuildBelow(rect->gameObject());
}

}  // namespace engine

#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform;

/// Lays out the active children (with a RectTransform) of its object in a grid
/// of equal cells. It takes over each child's anchors (top-left), size
/// (cellSize) and anchored position; the child's pivot is respected. The grid
/// is rebuilt every frame before input and drawing, or at once with
/// LayoutRebuilder::ForceRebuildLayoutImmediate.
class GridLayoutGroup : public Component {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    RectOffset padding;
    Vec2 cellSize = {100, 100};
    Vec2 spacing = {0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;  ///< fill rows first (Horizontal) or columns first
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Positions the children now.
    void SetLayout();

private:
    std::vector<RectTransform*> items_;  // SetLayout's list, kept: it runs every frame
};

namespace LayoutRebuilder {
/// Lays out the group on this rect's object and every group below it, now.
void ForceRebuildLayoutImmediate(RectTransform* rect);
}

}  // namespace engine

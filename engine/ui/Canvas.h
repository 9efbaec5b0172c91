#pragma once
#include <vector>

#include "engine/Component.h"

namespace engine {

/// Marks the root of a UI tree. Root canvases are drawn after the world, by
/// sortingOrder (low first; equal orders in creation order); inside a canvas,
/// elements are drawn in hierarchy order (a parent before its children,
/// children in sibling order), so later siblings cover earlier ones. Its
/// object covers the whole 1080 x 1920 canvas. A Canvas below another canvas
/// is drawn inline as part of its parent's tree.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    /// Active root canvases in drawing order.
    static std::vector<Canvas*> RootCanvases();
    /// The same into `out` (cleared first), which keeps its room between frames.
    static void RootCanvases(std::vector<Canvas*>& out);
};

}  // namespace engine

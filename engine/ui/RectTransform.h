#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// The rectangle of a UI element, placed inside its parent's rectangle.
///
/// Convention (y UP, like most UI layout systems):
/// - anchorMin, anchorMax and pivot are fractions 0..1 of a rectangle with
///   (0, 0) at its BOTTOM-left and (1, 1) at its top-right.
/// - anchoredPosition is the offset, in canvas units with x right and y UP,
///   of this element's pivot from its anchor reference point (the point
///   between anchorMin and anchorMax picked by the pivot; with equal anchors,
///   simply the anchor point). anchoredPosition.y = 8 moves the element up.
/// - sizeDelta is the size minus the anchors' span: with equal anchors it is
///   the size; with stretched anchors (0..1) it is how much larger (negative:
///   smaller) than the parent the element is.
/// - The object's Transform localScale (x, y) and localEulerAngles.z
///   (degrees, counter-clockwise) scale and turn the element about its pivot;
///   children inherit them. localPosition is ignored.
/// The parent rectangle is the nearest ancestor's RectTransform; for a root
/// (or an object holding a Canvas) it is the whole 1080 x 1920 canvas.
///
/// Everything that goes OUT (WorldRect, CanvasCorners, dumps, hit tests)
/// uses canvas coordinates: origin top-left, y DOWN, like Input.
class RectTransform : public Component {
public:
    Vec2 anchorMin = {0.5f, 0.5f};
    Vec2 anchorMax = {0.5f, 0.5f};
    Vec2 pivot = {0.5f, 0.5f};
    Vec2 anchoredPosition = {0, 0};
    Vec2 sizeDelta = {100, 100};

    /// Anchors and pivot at one point (0..1, bottom-left origin).
    void SetAnchors(Vec2 anchor) { anchorMin = anchorMax = anchor; }
    /// Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0);

    /// Size in canvas units (unscaled).
    Vec2 Size() const;
    /// Own rectangle relative to the pivot, y up: x = -w * pivot.x, y = -h * pivot.y.
    Rect LocalRect() const;
    /// Maps a point of the local (pivot-relative, y up) frame to canvas
    /// coordinates (top-left origin, y down), through scale and rotation.
    Vec2 LocalToCanvas(Vec2 local) const;
    /// Canvas point (top-left origin, y down) to the local frame (pivot-relative, y up).
    Vec2 CanvasToLocal(Vec2 canvas) const;
    /// Corners of a local rectangle in canvas coordinates: top-left,
    /// top-right, bottom-right, bottom-left (as drawn).
    void CanvasCorners(Rect local, Vec2 out[4]) const;
    /// The element's rectangle in canvas units, top-left origin, y down
    /// (the bounding box when turned).
    Rect WorldRect() const;
    /// True when the canvas point lies inside the (possibly turned) rectangle.
    bool ContainsCanvasPoint(Vec2 canvas) const;

    /// Nearest ancestor's RectTransform, or null for a root.
    RectTransform* ParentRect() const;

private:
    struct Frame {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c; b d] + t, y up
        Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    };
    // Local (pivot-relative, y up) to canvas (bottom-left origin, y up).
    Frame ToCanvasUp() const;
};

}  // namespace engine

#pragma once
#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// Where content sits inside a rectangle: text alignment and a layout
/// group's child alignment.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// 0, 0.5 or 1 across (left, centre, right) for an anchor.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
/// 0, 0.5 or 1 down (top, middle, bottom) for an anchor.
inline float AnchorYDown(TextAnchor a) { return float(int(a) / 3) * 0.5f; }

/// Inner margins in canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

/// One textured (or flat, tex == null) quad a UI graphic draws: corners in
/// canvas units (top-left origin, y down) in the order top-left, top-right,
/// bottom-right, bottom-left of the source region in texture pixels.
struct UIQuad {
    TexturePtr tex;
    Rect src;
    Vec2 corners[4];
    Color tint;
};

/// Component-wise product (a tint applied to a colour).
inline Color MultiplyColor(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace engine

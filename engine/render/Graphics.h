#pragma once
#include "engine/Math.h"

namespace engine {

class Texture;

/// Low-level drawing for the frame being rendered. Coordinates are canvas
/// units (1080 x 1920, origin top-left, y down) and are mapped to the real
/// pixels of the letterboxed 9:16 view.
namespace Graphics {
/// A textured quad: corners in canvas units (top-left, top-right,
/// bottom-right, bottom-left of the source region), source region in texture
/// pixels, tint multiplied in (alpha included). tex may be null for a flat colour.
void DrawQuad(const Texture* tex, Rect srcPx, const Vec2 corners[4], Color tint);
/// The quad would be drawn as an opaque picture over the whole view: upright,
/// at full alpha, every pixel of the texture opaque (uploads it to know).
bool CoversView(const Texture* tex, const Vec2 corners[4], Color tint);
/// Axis-aligned flat rectangle.
void FillRect(Rect canvasRect, Color color);
/// Clip to a canvas rectangle (e.g. scroll views); width <= 0 clears.
void SetClip(Rect canvasRect);
/// The frame cache: when a frame's first draws are the same as the last two
/// frames' and cost enough, they are drawn once into a picture of the whole
/// output and later frames copy that picture instead, drawing only the rest.
/// The pixels are the same either way; off, every frame draws everything.
void SetFrameCacheEnabled(bool enabled);
bool FrameCacheEnabled();
struct FrameCacheStats {
    int commands = 0;  ///< draws the cache holds now (0: none in use)
    int bakes = 0;     ///< times it was drawn, since the process started
    int uses = 0;      ///< frames drawn with it
};
FrameCacheStats GetFrameCacheStats();
/// Partial redraw: on a renderer whose output keeps its pixels between
/// frames (the software one), a frame redraws only the rectangles where its
/// draws differ from the last frame's. The pixels are the same either way;
/// off, every frame draws everything.
void SetPartialRedrawEnabled(bool enabled);
bool PartialRedrawEnabled();
struct PartialRedrawStats {
    int partialFrames = 0;     ///< frames drawn in part, since the process started
    int wholeFrames = 0;       ///< frames drawn whole
    long long lastPixels = 0;  ///< pixels the last frame redrew (0: nothing changed)
};
PartialRedrawStats GetPartialRedrawStats();
/// Our own blend for plain copies on the software renderer (same pixels,
/// faster); off, the renderer blends every picture. Draws made with it so far.
void SetOwnBlendEnabled(bool enabled);
long long OwnBlendDraws();
/// Real pixels per canvas unit of the current view.
float PixelsPerCanvasUnit();
/// Size in real pixels of the 9:16 view.
int ViewPixelWidth();
int ViewPixelHeight();
}  // namespace Graphics

}  // namespace engine

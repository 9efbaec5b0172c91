#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;

/// Draws a sprite at its object's world transform (position, rotation about
/// the view axis, scale, and the mirrors of 180-degree turns about x or y),
/// tinted by `color`. World sprites are drawn by sortingOrder (low first),
/// then depth (greater world z, farther from the camera, first), then creation
/// order. Only active-and-enabled renderers with a sprite draw.
class SpriteRenderer : public Component {
public:
    SpritePtr sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;  ///< mirrored left-right about the pivot
    bool flipY = false;  ///< mirrored up-down about the pivot

    SpriteRenderer();
    ~SpriteRenderer() override;

    /// The four corners of the drawn sprite in world units: top-left,
    /// top-right, bottom-right, bottom-left of the sprite's picture.
    void WorldCorners(Vec3 out[4]) const;
    /// Axis-aligned world bounds of the drawn sprite (empty without a sprite).
    Rect WorldBounds() const;

    /// Renderers that draw this frame, in drawing order. The list is kept
    /// between frames (no allocation once it is large enough) and is valid
    /// until the next call.
    static const std::vector<SpriteRenderer*>& DrawList();
    /// Draws every renderer of DrawList through the camera.
    static void DrawAll(const Camera& camera);
    /// The first renderer DrawAll would draw is an opaque picture over the
    /// whole view at full alpha, so nothing drawn before it would show.
    static bool FirstCoversView(const Camera& camera);
    /// Draws this one through the camera.
    void Draw(const Camera& camera) const;

private:
    std::uint64_t creation_ = 0;
};

}  // namespace engine

#pragma once
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

namespace art {

/// The pictures and the collision data of one person crossing the street.
///
/// Everything positional is in world units relative to the pivot (the centre
/// of the feet line), +y up, for the walker facing +x; walking left is the
/// mirror image. Each walk frame's outline is traced from the drawn frame
/// itself, so a ball that touches the drawing touches the outline.
struct WalkerArt {
    float pixelsPerUnit = 0;
    /// Pivot in the images, normalized: x from the left edge, y from the
    /// BOTTOM edge (0 = bottom). Same for every frame of this walker.
    engine::Vec2 pivot;
    std::vector<engine::Image> walkFrames;     ///< one walk (or run) cycle, facing +x
    std::vector<engine::Image> stumbleFrames;  ///< the stumble after a hit by a ball
    /// One closed polygon (counter-clockwise) per walk frame.
    std::vector<std::vector<engine::Vec2>> outlines;
    /// Per walk frame: true when the legs are open wide enough that a ball of
    /// `designBallRadius` fits through the nutmeg window in that frame.
    std::vector<bool> gapOpen;
    engine::Vec2 nutmegMarker;  ///< between the feet, centre of the nutmeg window
    /// Height of the ball centre above the feet line at which the nutmeg test
    /// runs: the walker's depth line is its lane's feet line + this.
    float zHeightOffset = 0;
    /// Nutmeg window for d = marker.x - ball.x; symmetric about the marker so
    /// the mirrored (walking left) walker keeps the same window.
    float xMin = 0, xMax = 0;
    /// Ball radius the window was made for (the largest ball at the lanes).
    float designBallRadius = 0;
    float height = 0;  ///< head to feet, world units
    std::string description;
};

/// A nutmeg window worked out for one ball size (see ComputeNutmegWindow).
struct NutmegWindow {
    float markerX = 0;     ///< centre of the window, local x
    float halfWidth = -1;  ///< negative when no ball of that size fits
    std::vector<bool> gapOpen;
};

/// Number of distinct walkers (8): 0..3 walk slowly, 4..7 run.
int WalkerCount();

/// Draws walker `index` (0..WalkerCount()-1, taken modulo) at pixelsPerUnit.
/// The outlines and the nutmeg data do not depend on pixelsPerUnit.
WalkerArt MakeWalker(int index, float pixelsPerUnit);

/// Whether the drawn walk frame is (mostly) opaque at a local point (world
/// units relative to the pivot, +y up). False outside the image.
bool FrameOpaqueAt(const WalkerArt& art, int frame, engine::Vec2 localPoint);

/// Alpha (0..1) of a drawn image at a local point, bilinear; 0 outside.
float ImageAlphaAt(const WalkerArt& art, const engine::Image& image, engine::Vec2 localPoint);

/// Whether a ball of radius r, rising straight up from far below to centre
/// height `centreY`, at local x `ballX`, stays clear of the outline.
bool BallClearsOutline(const std::vector<engine::Vec2>& outline, float ballX, float centreY, float r);

/// The widest window (about one centre) in which a ball of `ballRadius`
/// reaching centre height `zOffset` clears the outlines of all frames whose
/// legs are open. `gapOpen` tells which frames those are.
NutmegWindow ComputeNutmegWindow(const std::vector<std::vector<engine::Vec2>>& outlines, float ballRadius,
                                 float zOffset);

/// Width of the open ground between the legs around x, as seen from below up
/// to height y: the span of columns (from far below up to y) that miss the
/// outline. 0 when the column at x is blocked; a large number when nothing
/// bounds the span on one side.
float GapWidthAt(const std::vector<engine::Vec2>& outline, float x, float y);

/// Contact sheet of a walker: the walk frames in a row, the same frames with
/// their outline in red and the nutmeg window marked, and the stumble frames.
engine::Image WalkerContactSheet(const WalkerArt& art);

}  // namespace art

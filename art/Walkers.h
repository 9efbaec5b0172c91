#pragma once
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

namespace art {

/// A ball that passes a walker's depth line clear of the outline is between
/// the legs when the walker is drawn directly above it within this height
/// (local units): under the body, not beside the walker.
inline constexpr float kBetweenLegsReach = 0.6f;
/// A foot off the ground this little above the ball (local units) still
/// reads as beside it when it is to one side, and as over it when the ball
/// is right under it: a ball passing under a lifted foot is not between the
/// legs.
inline constexpr float kLiftedFootSlack = 0.06f;

/// The leg gap of one walk frame: where a ball's centre can pass.
struct FrameWindow {
    float centreX = 0;     ///< middle of the gap, local x
    float halfWidth = -1;  ///< negative when the legs are closed to that ball
};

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
    /// Height of the depth line above the feet: where the ball passes the
    /// walker's depth, and the leg gaps are measured.
    float depthLine = 0;
    /// Ball radius the gaps are measured for (the game ball at the lanes).
    float designBallRadius = 0;
    /// Per walk frame: the leg gap at the depth line (see ComputeFrameWindows).
    std::vector<FrameWindow> frameWindows;
    float height = 0;  ///< head to feet, world units
    std::string description;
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

/// Per walk frame: the run of ball centres (local x) at which a ball of
/// `ballRadius` rising straight up to centre height `zOffset` passes between
/// the legs (see kBetweenLegsReach) without touching the outline.
std::vector<FrameWindow> ComputeFrameWindows(const std::vector<std::vector<engine::Vec2>>& outlines, float ballRadius,
                                             float zOffset);

/// Contact sheet of a walker: the walk frames in a row, the same frames with
/// their outline in red and the leg gap marked, and the stumble frames.
engine::Image WalkerContactSheet(const WalkerArt& art);

}  // namespace art

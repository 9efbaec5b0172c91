#pragma once
// Where a ball passes between a walker's legs: the game's rule, read from
// the outline the art traces of each walk frame. The ball rises to the
// walker's depth line; there it must be clear of the outline, under the
// body, and between the legs.
#include <vector>

#include "engine/Math.h"

namespace field {

/// The walker's depth line above the feet (walker units): the ball passes
/// the walker's depth there, low, where the gap between the feet is widest.
inline constexpr float kDepthLine = 0.05f;
/// A ball that passes the depth line clear of the outline is between the
/// legs when the walker is drawn directly above it within this height
/// (walker units): under the body, not beside the walker.
inline constexpr float kBetweenLegsReach = 0.6f;
/// A foot off the ground this little above the ball (walker units) still
/// reads as beside it when it is to one side, and as over it when the ball
/// is right under it: a ball passing under a lifted foot is not between the
/// legs.
inline constexpr float kLiftedFootSlack = 0.05f;
/// Kept clear of the drawn legs beyond the ball's own radius (anti-aliased edge).
inline constexpr float kLegClearance = 0.005f;

/// The leg gap of one walk frame: the nutmeg marker's local x and the
/// window for d = marker x - ball x around it; empty (xMin > xMax) where the
/// legs are closed.
struct FrameWindow {
    float markerX = 0;
    float xMin = 1, xMax = -1;

    bool Open() const { return xMin <= xMax; }
};

/// Whether a ball of radius r, rising straight up from far below to centre
/// height `centreY`, at local x `ballX`, stays clear of the outline.
bool BallClearsOutline(const std::vector<engine::Vec2>& outline, float ballX, float centreY, float r);

/// The leg gap of every walk frame (one outline each, walker units) for a
/// ball of `ballRadius` (walker units; kLegClearance is kept beyond it)
/// rising straight up to the depth line: the widest run of ball centres that
/// stay clear, not right under a lifted foot, with the walker drawn above
/// them (within kBetweenLegsReach) and ended on both sides by the walker at
/// about the ball's height (a leg or a foot, not the air beside a raised
/// foot). The windows are for a walker drawn `scale` times its size and are
/// symmetric about the marker, so they hold for a walker facing either way;
/// a closed frame keeps the marker where the last gap was (0 before any).
std::vector<FrameWindow> LegGaps(const std::vector<std::vector<engine::Vec2>>& outlines, float ballRadius,
                                 float scale = 1);

/// The leg gaps of every walk frame for balls of several sizes: a weak
/// kick's ball, smaller when it gets there, fits through more of the gap
/// than a firm kick's. Windows and markers are in walker units times the
/// scale, as LegGaps gives them.
struct GapTable {
    /// Ball radii (world units), largest first.
    std::vector<float> radii;
    /// windows[i][frame]: the leg gap of that frame for a ball of radii[i].
    std::vector<std::vector<FrameWindow>> windows;

    bool Empty() const { return radii.empty(); }
    /// The window of `frame` for a ball of `radius`: interpolated between
    /// the two sizes around it while both are open, else that of the larger
    /// one (a closed gap stays closed to a ball it may only just fit); the
    /// largest size's beyond it, the smallest's below it.
    FrameWindow At(int frame, float radius) const;
};

/// The gap table of a walker drawn `scale` times its size for balls of
/// `radii` (world units, largest first).
GapTable LegGapTable(const std::vector<std::vector<engine::Vec2>>& outlines, const std::vector<float>& radii,
                     float scale);

}  // namespace field

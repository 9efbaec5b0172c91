/*
 * Finds, for each outline of a walker, the run of ball positions that pass between the legs, and
 * looks up the result by frame and ball size. GapRun scans ball centres across the outline,
 * LegGaps turns each run into a scaled window, and LegGapTable repeats that for each radius.
 * GapTable::At then blends between neighbouring radii, which must be listed from largest to
 * smallest.
 */
#include "field/LegGaps.h"

#include <utility>

#include "engine/Geometry.h"

namespace field {

using engine::Vec2;

namespace {

// Whether the outline has a part on the vertical segment x, y0..y1.
bool OutlineCrossesColumn(const std::vector<Vec2>& outline, float x, float y0, float y1) {
    if (outline.size() < 3) return false;
    const Vec2 lo{x, y0}, hi{x, y1};
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (engine::SegmentsDistance(outline[i], outline[(i + 1) % outline.size()], lo, hi) < 1e-6f) return true;
    // No edge touches the segment, so it lies wholly inside or wholly outside and testing one end
    // is enough.
    return engine::PointInPolygon(outline, hi);
}

// The leg gap of one outline as a run of ball centres (local x); an empty
// run (b < a) when there is none.
std::pair<float, float> GapRun(const std::vector<Vec2>& outline, float ballRadius) {
    // Samples centres from -0.8 to 0.8, about 640 steps; gap edges are only as exact as one step.
    const float step = 0.0025f, span = 0.8f;
    const int n = int(2 * span / step) + 1;
    std::vector<char> clear(n), under(n);
    for (int i = 0; i < n; ++i) {
        const float x = -span + i * step;
        // Clear means the ball fits with its clearance and no part of the walker hangs in the
        // strip just above its centre line.
        clear[i] = BallClearsOutline(outline, x, kDepthLine, ballRadius + kLegClearance) &&
                   !OutlineCrossesColumn(outline, x, kDepthLine, kDepthLine + ballRadius + kLiftedFootSlack);
        under[i] = OutlineCrossesColumn(outline, x, kDepthLine, kDepthLine + kBetweenLegsReach);
    }
    std::pair<float, float> bestRun{0, -1};
    int i = 0;
    while (i < n) {
        while (i < n && !clear[i]) ++i;
        const int s = i;
        while (i < n && clear[i]) ++i;
        if (s == 0 || i >= n) continue;  // open to a side: beside the walker
        // Within a run ended by the walker on both sides, the ball is
        // between the legs where the walker is drawn above it.
        for (int k = s; k < i;) {
            while (k < i && !under[k]) ++k;
            const int c = k;
            while (k < i && under[k]) ++k;
            if (k == c) continue;
            const float a = -span + c * step, b = -span + (k - 1) * step;
            // The widest run wins, and the leftmost of equals. The initial width of -1 lets a run
            // of a single sample, width 0, count.
            if (b - a > bestRun.second - bestRun.first) bestRun = {a, b};
        }
    }
    return bestRun;
}

}  // namespace

// Tests a column of half-width r from the ball's centre down 20 units, so a foot below the ball
// blocks it as well as one beside it.
bool BallClearsOutline(const std::vector<Vec2>& outline, float ballX, float centreY, float r) {
    if (outline.size() < 3) return true;
    Vec2 top{ballX, centreY}, bottom{ballX, centreY - 20};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        if (engine::SegmentsDistance(a, b, bottom, top) < r) return false;
    }
    // Catches a centre deep inside the body, where no edge is within r.
    return !engine::PointInPolygon(outline, top);
}

std::vector<FrameWindow> LegGaps(const std::vector<std::vector<Vec2>>& outlines, float ballRadius, float scale) {
    std::vector<FrameWindow> windows;
    // A frame without a gap keeps the marker of the last open one, so the marker does not jump
    // back to 0.
    float lastMarker = 0;
    for (const auto& outline : outlines) {
        const auto [a, b] = GapRun(outline, ballRadius);
        FrameWindow w;
        if (b >= a) {
            // The window is stored as offsets around the marker: a run of 0.1..0.3 at scale 2
            // gives marker 0.2, unscaled, and a window of about -0.2..0.2.
            const float halfWidth = 0.5f * (b - a);
            lastMarker = 0.5f * (a + b);
            w.xMin = -halfWidth * scale;
            w.xMax = halfWidth * scale;
        }
        w.markerX = lastMarker;
        windows.push_back(w);
    }
    return windows;
}

GapTable LegGapTable(const std::vector<std::vector<Vec2>>& outlines, const std::vector<float>& radii, float scale) {
    GapTable table;
    table.radii = radii;
    // The radii are in scaled units and the outlines are not, hence the division; `scale` must not
    // be zero.
    for (float r : radii) table.windows.push_back(LegGaps(outlines, r / scale, scale));
    return table;
}

FrameWindow GapTable::At(int frame, float radius) const {
    const auto pick = [&](std::size_t i) {
        const auto& row = windows[i];
        return frame >= 0 && frame < int(row.size()) ? row[std::size_t(frame)] : FrameWindow{};
    };
    if (radii.empty()) return {};
    // A ball larger than the largest radius gets that radius's window; one smaller than the last
    // entry gets the last window.
    if (radius >= radii.front()) return pick(0);
    for (std::size_t i = 0; i + 1 < radii.size(); ++i) {
        if (radius < radii[i + 1]) continue;
        const FrameWindow big = pick(i), small = pick(i + 1);
        // A closed window has no useful edges to blend, so the larger ball's result stands.
        if (!big.Open() || !small.Open()) return big;
        // Radii 0.3 and 0.2 with a ball of 0.25 give 0.5, halfway. The divisor is positive because
        // the ball is below radii[i] and not below radii[i + 1].
        const float k = (radii[i] - radius) / (radii[i] - radii[i + 1]);
        return {.markerX = big.markerX + (small.markerX - big.markerX) * k,
                .xMin = big.xMin + (small.xMin - big.xMin) * k,
                .xMax = big.xMax + (small.xMax - big.xMax) * k};
    }
    return pick(radii.size() - 1);
}

}  // namespace field

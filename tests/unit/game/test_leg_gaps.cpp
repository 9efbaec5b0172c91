// The leg-gap rule on the street's real walkers: for a ball of the design
// size, the gap of each walk frame is drawn empty, clears the legs by the
// outline and by the pixels, and ends where a leg (or a lifted foot) begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art/Canvas.h"
#include "art/Walkers.h"
#include "field/LegGaps.h"

using engine::Vec2;

namespace {

constexpr float kPpu = 96.0f;
// The game ball as it reaches the walker lanes, in walker units (it shrinks
// on the way, and farther walkers are drawn smaller by about as much).
constexpr float kDesignBallRadius = 0.155f;

// A frame's gap as the checks below read it: its centre and half width
// (negative while the legs are closed), walker units.
struct Gap {
    float centreX = 0;
    float halfWidth = -1;
};

// A walker's art with the gaps the game finds in it for the design ball.
struct GappedWalker : art::WalkerArt {
    float depthLine = field::kDepthLine;
    float designBallRadius = kDesignBallRadius;
    std::vector<Gap> frameWindows;
};

GappedWalker WithGaps(art::WalkerArt art) {
    GappedWalker w;
    static_cast<art::WalkerArt&>(w) = std::move(art);
    for (const field::FrameWindow& f : field::LegGaps(w.outlines, w.designBallRadius))
        w.frameWindows.push_back(f.Open() ? Gap{f.markerX, f.xMax} : Gap{});
    return w;
}

// Walkers are costly to draw; make each one once for the whole test binary.
const GappedWalker& Walker(int index) {
    static std::vector<GappedWalker> cache = [] {
        std::vector<GappedWalker> v;
        for (int i = 0; i < art::WalkerCount(); ++i) v.push_back(WithGaps(art::MakeWalker(i, kPpu)));
        return v;
    }();
    return cache.at(index);
}

// The sheet's marks: the design ball at both ends of each frame's leg gap
// (highlighted), or under the hips when the legs are closed, and the marker.
std::vector<art::FrameMarks> GapMarks(const GappedWalker& w) {
    std::vector<art::FrameMarks> marks;
    for (const Gap& g : w.frameWindows) {
        art::FrameMarks m;
        m.highlight = g.halfWidth >= 0;
        m.ringRadius = w.designBallRadius;
        if (m.highlight) m.rings = {{g.centreX - g.halfWidth, w.depthLine}, {g.centreX + g.halfWidth, w.depthLine}};
        else m.rings = {{g.centreX, w.depthLine}};
        m.dot = {g.centreX, 0};
        marks.push_back(m);
    }
    return marks;
}

class WalkerLegGapTest : public ::testing::TestWithParam<int> {};

// The legs stand open for most of the cycle and close as they pass; an open
// frame's gap is drawn empty at its centre.
TEST_P(WalkerLegGapTest, LegsOpenForMostOfTheCycleAndCloseAsTheyPass) {
    const GappedWalker& w = Walker(GetParam());
    ASSERT_EQ(w.frameWindows.size(), w.walkFrames.size());
    int open = 0;
    for (std::size_t f = 0; f < w.outlines.size(); ++f) {
        const Gap& g = w.frameWindows[f];
        if (g.halfWidth < 0) continue;
        ++open;
        for (float y : {0.0f, w.depthLine, w.depthLine + w.designBallRadius})
            EXPECT_FALSE(art::FrameOpaqueAt(w, int(f), {g.centreX, y})) << "frame " << f << ": gap drawn empty";
    }
    EXPECT_GE(open * 2, int(w.outlines.size())) << "legs are open for at least half of the cycle";
    EXPECT_LT(open, int(w.outlines.size())) << "the legs pass each other somewhere in the cycle";
}

// A ball of the design size that reaches the depth line inside a frame's gap
// has touched nothing on the way, by the outline and by the drawn pixels;
// just past either end of the gap it meets a leg.
TEST_P(WalkerLegGapTest, BallInTheGapClearsTheLegsAndAtItsEndsMeetsThem) {
    const GappedWalker& w = Walker(GetParam());
    const float r = w.designBallRadius;
    EXPECT_GT(w.depthLine, 0.0f);
    for (std::size_t f = 0; f < w.outlines.size(); ++f) {
        const Gap& g = w.frameWindows[f];
        if (g.halfWidth < 0) continue;
        for (float d = -g.halfWidth; d <= g.halfWidth + 1e-6f; d += std::max(g.halfWidth / 4, 1e-3f)) {
            const float bx = g.centreX + d;
            SCOPED_TRACE("frame " + std::to_string(f) + " d " + std::to_string(d));
            EXPECT_TRUE(field::BallClearsOutline(w.outlines[f], bx, w.depthLine, r));
            int hits = 0;
            for (float y = w.depthLine - 0.6f; y <= w.depthLine; y += 0.5f / kPpu)
                for (float a = 0; a < 6.2832f; a += 0.2f)
                    hits += art::FrameOpaqueAt(w, int(f), {bx + std::cos(a) * r, y + std::sin(a) * r});
            EXPECT_EQ(hits, 0);
        }
        // The gap keeps a hair's clearance beyond the ball; just past its
        // end that ball meets a leg (perhaps only a toe), or is right under
        // a foot just off the ground.
        auto bounded = [&](float x) {
            for (float y = w.depthLine + r; y <= w.depthLine + r + field::kLiftedFootSlack + 0.005f; y += 0.5f / kPpu)
                if (art::FrameOpaqueAt(w, int(f), {x, y})) return true;
            return !field::BallClearsOutline(w.outlines[f], x, w.depthLine, r + 0.005f);
        };
        for (float side : {-1.0f, 1.0f}) {
            bool found = false;
            for (float e = 0.0025f; e <= 0.02f && !found; e += 0.0025f)
                found = bounded(g.centreX + side * (g.halfWidth + e));
            EXPECT_TRUE(found) << "frame " << f << " side " << side;
        }
    }
}

// The gaps come from the outlines alone, so they are the same at any
// screen resolution.
TEST_P(WalkerLegGapTest, GapsDoNotDependOnScreenResolution) {
    const GappedWalker big = WithGaps(art::MakeWalker(GetParam(), 200.0f));
    const GappedWalker& w = Walker(GetParam());
    ASSERT_EQ(big.frameWindows.size(), w.frameWindows.size());
    for (std::size_t f = 0; f < w.frameWindows.size(); ++f) {
        EXPECT_EQ(big.frameWindows[f].centreX, w.frameWindows[f].centreX);
        EXPECT_EQ(big.frameWindows[f].halfWidth, w.frameWindows[f].halfWidth);
    }
}

// The game's windows: the gap of the frame scaled with the walker, symmetric
// about the marker (so a walker facing left keeps them), and a closed frame
// keeps the marker where the last gap was (0 before the first).
TEST_P(WalkerLegGapTest, WindowsScaleWithTheWalkerAndClosedFramesKeepTheMarker) {
    const GappedWalker& w = Walker(GetParam());
    const float scale = 0.91f;
    const std::vector<field::FrameWindow> windows = field::LegGaps(w.outlines, w.designBallRadius, scale);
    ASSERT_EQ(windows.size(), w.frameWindows.size());
    float marker = 0;
    for (std::size_t f = 0; f < windows.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Gap& g = w.frameWindows[f];
        EXPECT_EQ(windows[f].Open(), g.halfWidth >= 0);
        if (windows[f].Open()) {
            marker = g.centreX;
            EXPECT_FLOAT_EQ(windows[f].xMax, g.halfWidth * scale);
            EXPECT_EQ(windows[f].xMin, -windows[f].xMax);
        }
        EXPECT_EQ(windows[f].markerX, marker);
    }
}

INSTANTIATE_TEST_SUITE_P(All, WalkerLegGapTest, ::testing::Range(0, 8));

TEST(WalkerLegGaps, RunnersOpenTheWidestGaps) {
    // Runners take the longer stride: their widest gap beats every walker's.
    auto widest = [](const GappedWalker& w) {
        float best = 0;
        for (const Gap& g : w.frameWindows) best = std::fmax(best, g.halfWidth);
        return best / w.height;
    };
    float slowMax = 0, fastMin = 1e9f;
    for (int i = 0; i < 4; ++i) slowMax = std::fmax(slowMax, widest(Walker(i)));
    for (int i = 4; i < 8; ++i) fastMin = std::fmin(fastMin, widest(Walker(i)));
    EXPECT_GT(fastMin, slowMax);
}

// Contact sheets for looking at the art and its leg gaps: written only when
// asked, e.g. TUNNEL_WALKER_SHEETS=docs/screenshots/walkers.
TEST(WalkerLegGaps, ContactSheets) {
    const char* dir = std::getenv("TUNNEL_WALKER_SHEETS");
    if (!dir) GTEST_SKIP() << "set TUNNEL_WALKER_SHEETS to a folder to write the sheets";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < art::WalkerCount(); ++i) {
        engine::Image sheet = art::WalkerContactSheet(Walker(i), GapMarks(Walker(i)));
        EXPECT_TRUE(art::SavePng(sheet, std::string(dir) + "/walker" + std::to_string(i) + ".png"));
    }
}

}  // namespace

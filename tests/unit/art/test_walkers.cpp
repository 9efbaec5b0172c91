/*
 * Checks that each walker's pictures and outlines fit together: equal frame sizes, simple
 * polygons, and an outline that matches the drawn pixels at any scale tried. Outlines are in world
 * units around the pivot, with the feet near y 0, while the images are in pixels; the pivot and
 * the pixels per unit link the two. Small geometry helpers measure distance, containment and
 * crossing edges. The tests share walkers drawn once by Walker(), and the resolution test draws a
 * second one at a larger scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "art/Walkers.h"

using art::WalkerArt;
using engine::Vec2;

namespace {

constexpr float kPpu = 96.0f;

// Walkers are costly to draw; make each one once for the whole test binary.
const WalkerArt& Walker(int index) {
    // The first call draws all the walkers. The vector does not change afterwards, so returned
    // references stay valid, and at() throws for an index out of range.
    static std::vector<WalkerArt> cache = [] {
        std::vector<WalkerArt> v;
        for (int i = 0; i < art::WalkerCount(); ++i) v.push_back(art::MakeWalker(i, kPpu));
        return v;
    }();
    return cache.at(index);
}

// Projects p onto each edge and clamps t to 0..1, so that the nearest point stays on the edge. For
// the edge (0,0)-(2,0) and p (3,1), t is 1.5, clamped to 1, and the distance is 1.41. Two equal
// neighbouring points would divide by zero, so t is 0 there.
float DistanceToOutline(const std::vector<Vec2>& poly, Vec2 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()], ab = b - a;
        float l2 = ab.SqrLength();
        float t = l2 > 0 ? std::fmax(0.f, std::fmin(1.f, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2)) : 0;
        best = std::fmin(best, (p - (a + ab * t)).Length());
    }
    return best;
}

// Counts the edges that a ray to the right of p crosses; an odd number means inside. Comparing
// both ends with > counts a shared corner once and skips level edges, so the division never has a
// zero divisor.
bool Inside(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// True when each segment's ends lie on opposite sides of the other. A zero product means a touch
// or points in line, which is not counted as a crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    auto cr = [](Vec2 o, Vec2 p, Vec2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    float d1 = cr(c, d, a), d2 = cr(c, d, b), d3 = cr(a, b, c), d4 = cr(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

class WalkerTest : public ::testing::TestWithParam<int> {};

TEST_P(WalkerTest, FramesAndImagesAreConsistent) {
    const WalkerArt& w = Walker(GetParam());
    EXPECT_GE(w.walkFrames.size(), 8u);
    EXPECT_GE(w.stumbleFrames.size(), 4u);
    // Outlines pair with walk frames by index, and later tests use one index for both. Stumble
    // frames have no outline.
    ASSERT_EQ(w.outlines.size(), w.walkFrames.size());
    EXPECT_FALSE(w.description.empty());
    EXPECT_FLOAT_EQ(w.pixelsPerUnit, kPpu);
    const engine::Image& f0 = w.walkFrames[0];
    // One pivot serves all the frames, so a frame of another size would make the walker jump.
    for (const auto* list : {&w.walkFrames, &w.stumbleFrames})
        for (const engine::Image& img : *list) {
            EXPECT_EQ(img.width, f0.width);
            EXPECT_EQ(img.height, f0.height);
        }
    // The picture is sized by pixelsPerUnit: it holds the whole person.
    EXPECT_GE(f0.height / kPpu, w.height);
    EXPECT_LE(f0.height / kPpu, w.height + 0.6f);
    EXPECT_GT(w.pivot.x, 0.1f);
    EXPECT_LT(w.pivot.x, 0.9f);
    EXPECT_GT(w.pivot.y, 0.0f);
    EXPECT_LT(w.pivot.y, 0.15f);
}

TEST_P(WalkerTest, OutlinesAreSimpleCounterClockwisePolygonsOfTheBody) {
    const WalkerArt& w = Walker(GetParam());
    for (std::size_t f = 0; f < w.outlines.size(); ++f) {
        const auto& poly = w.outlines[f];
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_GE(poly.size(), 8u);
        EXPECT_LE(poly.size(), 400u);
        float area = 0, top = -1e9f, bottom = 1e9f;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            // The sum is twice the signed area, so its sign alone gives the direction.
            area += a.x * b.y - a.y * b.x;
            top = std::fmax(top, a.y);
            bottom = std::fmin(bottom, a.y);
        }
        EXPECT_GT(area, 0) << "counter-clockwise";
        EXPECT_GT(top, w.height - 0.05f) << "outline reaches the top of the head";
        EXPECT_LT(top, w.height + 0.15f);
        EXPECT_NEAR(bottom, 0.0f, 0.06f) << "outline reaches the feet line";
        // No edge crosses another: the physics needs a simple polygon.
        int crossings = 0;
        // Edges that share a corner are not compared: j starts two further on, and the first and
        // last edges are skipped because they also meet.
        for (std::size_t i = 0; i < poly.size(); ++i)
            for (std::size_t j = i + 2; j < poly.size(); ++j) {
                if (i == 0 && j == poly.size() - 1) continue;
                if (SegmentsCross(poly[i], poly[(i + 1) % poly.size()], poly[j], poly[(j + 1) % poly.size()]))
                    ++crossings;
            }
        EXPECT_EQ(crossings, 0);
    }
}

// What the player sees decides the outcome: well inside the outline the frame
// is drawn, well outside it is empty.
TEST_P(WalkerTest, OutlineAgreesWithDrawnPixels) {
    const WalkerArt& w = Walker(GetParam());
    // Points within 2.5 pixels of the outline are skipped, since the soft edge there is neither
    // clearly drawn nor clearly empty.
    const float margin = 2.5f / kPpu;
    const float step = 1.0f / kPpu;
    for (std::size_t f = 0; f < w.walkFrames.size(); ++f) {
        const auto& poly = w.outlines[f];
        const engine::Image& img = w.walkFrames[f];
        // The picture's lower left corner in walker units, with the pivot at the origin. The loops
        // step from here one pixel at a time.
        float x0 = -w.pivot.x * img.width / kPpu, y0 = -w.pivot.y * img.height / kPpu;
        int inside = 0, insideOpaque = 0, outside = 0, outsideOpaque = 0;
        for (float y = y0; y < y0 + img.height / kPpu; y += step)
            for (float x = x0; x < x0 + img.width / kPpu; x += step) {
                Vec2 p{x, y};
                if (DistanceToOutline(poly, p) < margin) continue;
                bool opaque = art::FrameOpaqueAt(w, int(f), p);
                if (Inside(poly, p)) {
                    ++inside;
                    insideOpaque += opaque;
                } else {
                    ++outside;
                    outsideOpaque += art::ImageAlphaAt(w, img, p) > 0.02f;
                }
            }
        SCOPED_TRACE("frame " + std::to_string(f));
        // Enough points must be tested for the shares below to mean anything. Of 1000 inside
        // points at most 5 may be undrawn, and of 1000 outside points at most 1 may be drawn.
        ASSERT_GT(inside, 500);
        EXPECT_GE(insideOpaque, inside * 0.995) << "inside points that are not drawn";
        EXPECT_LE(outsideOpaque, outside * 0.001) << "drawn points outside the outline";
    }
}

// Outlines must be equal to the last bit at 96 and 200 pixels a unit, so that play does not depend
// on the screen. The picture's height may differ by rounding.
TEST_P(WalkerTest, OutlineDoesNotDependOnScreenResolution) {
    WalkerArt big = art::MakeWalker(GetParam(), 200.0f);
    const WalkerArt& w = Walker(GetParam());
    ASSERT_EQ(big.outlines.size(), w.outlines.size());
    for (std::size_t f = 0; f < w.outlines.size(); ++f) EXPECT_EQ(big.outlines[f], w.outlines[f]);
    EXPECT_NEAR(big.walkFrames[0].height / 200.0f, w.walkFrames[0].height / kPpu, 0.02f);
}

// The range is fixed at eight, the count that EightDistinctPeople asserts. With fewer walkers,
// Walker() would throw.
INSTANTIATE_TEST_SUITE_P(All, WalkerTest, ::testing::Range(0, 8));

TEST(Walkers, EightDistinctPeople) {
    ASSERT_EQ(art::WalkerCount(), 8);
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) EXPECT_NE(Walker(i).description, Walker(j).description);
}

TEST(Walkers, FrameOpaqueAtReadsTheRightPlace) {
    const WalkerArt& w = Walker(0);
    EXPECT_TRUE(art::FrameOpaqueAt(w, 0, {0.0f, w.height * 0.7f})) << "the torso";
    EXPECT_FALSE(art::FrameOpaqueAt(w, 0, {0.0f, w.height + 0.1f})) << "above the head";
    EXPECT_FALSE(art::FrameOpaqueAt(w, 0, {5.0f, 0.5f})) << "outside the picture";
    // A frame index below 0 or past the end gives false instead of reading outside the list.
    EXPECT_FALSE(art::FrameOpaqueAt(w, -1, {0.0f, 0.7f}));
    EXPECT_FALSE(art::FrameOpaqueAt(w, 99, {0.0f, 0.7f}));
}

}  // namespace

/*
 * Turns the alpha channel of a rendered picture into geometry in world units: a simplified polygon
 * and bounding boxes. TraceOutline samples pixels through AlphaF, links the points where coverage
 * crosses one half into loops, keeps the largest loop and thins it with Simplify. CoverageBox
 * scans the same kind of picture for any non-transparent pixel, and Union merges two boxes. Box
 * and ppu must be the ones the picture was drawn with, or the result is shifted or scaled.
 */
#include "art/WalkerOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/Geometry.h"

namespace art::walkers {

using engine::Vec2;

// Reading outside the image as empty lets TraceOutline scan one cell beyond each border, so a
// shape touching the edge still gives a closed loop.
float AlphaF(const engine::Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.Pixel(x, y)[3] / 255.0f;
}

namespace {

// Douglas-Peucker on the stretch i0..i1: the point farthest from the chord is kept if it is more
// than tol away, and both halves are then treated alike. Only indices strictly between i0 and i1
// are appended, in ascending order; the caller adds the ends.
void Simplify(const std::vector<Vec2>& pts, int i0, int i1, float tol, std::vector<int>& keep) {
    if (i1 <= i0 + 1) return;
    float best = -1;
    int bi = -1;
    for (int i = i0 + 1; i < i1; ++i) {
        float d = engine::SegmentDistance(pts[i], pts[i0], pts[i1]);
        if (d > best) {
            best = d;
            bi = i;
        }
    }
    if (best > tol) {
        Simplify(pts, i0, bi, tol, keep);
        keep.push_back(bi);
        Simplify(pts, bi, i1, tol, keep);
    }
}

}  // namespace

// Outer contour of the coverage at alpha 0.5 (marching squares on the pixel
// centres), simplified, in world units; counter-clockwise.
std::vector<Vec2> TraceOutline(const engine::Image& img, const Box& box, float ppu) {
    const int W = img.width, Hh = img.height, GW = W + 2;
    // Gives each grid edge one number, so neighbouring cells agree on a shared crossing. The +1
    // shifts make room for index -1; with W = 10, GW is 12 and key(0, 0, 1) is (12 + 1) * 2 + 1 =
    // 27.
    auto key = [&](int i, int j, int vertical) { return (std::int64_t((j + 1)) * GW + (i + 1)) * 2 + vertical; };
    // Each crossing has two neighbours on its loop; -1 marks a slot not yet filled.
    std::unordered_map<std::int64_t, std::array<std::int64_t, 2>> adj;
    std::unordered_map<std::int64_t, Vec2> pos;
    auto link = [&](std::int64_t a, std::int64_t b) {
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            auto it = adj.find(x);
            if (it == adj.end())
                adj[x] = {y, -1};
            else
                it->second[1] = y;
        }
    };
    const float thr = 0.5f;
    for (int j = -1; j < Hh; ++j) {
        for (int i = -1; i < W; ++i) {
            float a = AlphaF(img, i, j), bb = AlphaF(img, i + 1, j), c = AlphaF(img, i + 1, j + 1),
                  d = AlphaF(img, i, j + 1);
            int cs = (a >= thr) | ((bb >= thr) << 1) | ((c >= thr) << 2) | ((d >= thr) << 3);
            if (cs == 0 || cs == 15) continue;
            std::int64_t eT = key(i, j, 0), eR = key(i + 1, j, 1), eB = key(i, j + 1, 0), eL = key(i, j, 1);
            auto put = [&](std::int64_t e, float v0, float v1, Vec2 p0, Vec2 dir) {
                // Two cells share an edge, so the second one finds the point already placed.
                if (pos.count(e)) return;
                // The two values lie on different sides of the threshold, so the divisor is not
                // zero. For 0.25 and 1.0, t is 0.25 / 0.75, a third of the way.
                float t = (thr - v0) / (v1 - v0);
                pos[e] = p0 + dir * t;
            };
            Vec2 p00{i + 0.5f, j + 0.5f};
            if ((a >= thr) != (bb >= thr)) put(eT, a, bb, p00, {1, 0});
            if ((bb >= thr) != (c >= thr)) put(eR, bb, c, p00 + Vec2(1, 0), {0, 1});
            if ((d >= thr) != (c >= thr)) put(eB, d, c, p00 + Vec2(0, 1), {1, 0});
            if ((a >= thr) != (d >= thr)) put(eL, a, d, p00, {0, 1});
            // With only two opposite corners covered, the corners alone don't tell whether they
            // connect. The mean of the four decides: if it reaches the threshold, the covered
            // corners are joined, otherwise they are cut apart.
            bool centre = (a + bb + c + d) * 0.25f >= thr;
            switch (cs) {
                case 1: case 14: link(eT, eL); break;
                case 2: case 13: link(eT, eR); break;
                case 4: case 11: link(eR, eB); break;
                case 8: case 7: link(eB, eL); break;
                case 3: case 12: link(eL, eR); break;
                case 6: case 9: link(eT, eB); break;
                case 5:
                    if (centre) { link(eT, eR); link(eB, eL); } else { link(eT, eL); link(eR, eB); }
                    break;
                case 10:
                    if (centre) { link(eT, eL); link(eR, eB); } else { link(eT, eR); link(eB, eL); }
                    break;
            }
        }
    }
    // Walk the loops; keep the one enclosing the most area.
    std::unordered_map<std::int64_t, bool> seen;
    std::vector<Vec2> best;
    float bestArea = 0;
    for (auto& [start, nb] : adj) {
        if (seen[start]) continue;
        std::vector<Vec2> loop;
        std::int64_t prev = -1, cur = start;
        while (cur >= 0 && !seen[cur]) {
            seen[cur] = true;
            loop.push_back(pos[cur]);
            const auto& n = adj[cur];
            // Go on to the neighbour we did not come from; at the start prev is -1, so the first
            // one is taken.
            std::int64_t next = (n[0] != prev) ? n[0] : n[1];
            if (next == prev && n[1] >= 0 && n[0] != n[1]) next = n[1];
            prev = cur;
            cur = next;
        }
        float area = std::fabs(engine::SignedArea(loop));
        // Holes and detached smaller parts lose here, as only one loop survives.
        if (area > bestArea) {
            bestArea = area;
            best = std::move(loop);
        }
    }
    // Nothing reached half coverage, so there is no outline.
    if (best.size() < 3) return {};
    // Pixel coordinates -> world.
    for (Vec2& q : best) q = {box.x0 + q.x / ppu, box.y1 - q.y / ppu};
    // The walk direction depends on which link was stored first, so the orientation is settled
    // here, after the y flip.
    if (engine::SignedArea(best) < 0) std::reverse(best.begin(), best.end());
    // Simplify the closed loop: split at the point farthest from the first.
    int n = int(best.size());
    int far = 0;
    float fd = -1;
    for (int i = 0; i < n; ++i) {
        float d = (best[i] - best[0]).Length();
        if (d > fd) {
            fd = d;
            far = i;
        }
    }
    std::vector<Vec2> closed = best;
    // Repeating the first point as index n lets the second half run from far back to the start.
    // Index n is not put in keep, so the result does not repeat its first point.
    closed.push_back(best[0]);
    std::vector<int> keep = {0};
    // Eight tenths of a pixel, expressed in world units.
    float tol = 0.8f / ppu;
    Simplify(closed, 0, far, tol, keep);
    keep.push_back(far);
    Simplify(closed, far, n, tol, keep);
    std::vector<Vec2> out;
    for (int i : keep) out.push_back(closed[i]);
    return out;
}

// There is no notion of an empty box: a zero box counts as the point at the origin and stretches
// the result to include it.
Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Counts any alpha above zero, so faint edge pixels that the outline ignores still widen the box.
// The +1 includes the full width of the last pixel: at ppu 100, columns 10 to 19 span x0 + 0.10 to
// x0 + 0.20.
Box CoverageBox(const engine::Image& img, const Box& box, float ppu) {
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.Pixel(x, y)[3] > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // A fully transparent picture gives a zero box at the world origin, not one inside `box`.
    if (maxX < 0) return {0, 0, 0, 0};
    return {box.x0 + minX / ppu, box.y1 - (maxY + 1) / ppu, box.x0 + (maxX + 1) / ppu, box.y1 - minY / ppu};
}

}  // namespace art::walkers

#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/Math.h"

// Plane geometry shared by the engine, the art and the game: one definition
// of each, so the physics' convex split, the art's outline tracing and the
// game's leg-gap rule agree to the bit.

namespace engine {

inline constexpr float kPi = 3.14159265358979f;

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

/// z of the 3D cross product: > 0 when b turns counter-clockwise from a.
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

/// Area of a closed polygon (the last point joins the first): > 0 for a
/// counter-clockwise one. Summed in double so long outlines keep their sign.
inline float SignedArea(const std::vector<Vec2>& p) {
    double area = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) area += double(Cross(p[i], p[(i + 1) % n]));
    return float(area * 0.5);
}

/// Distance from p to the segment a..b.
inline float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float l2 = ab.SqrLength();
    const float t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0;
    return (p - (a + ab * t)).Length();
}

/// Distance between the segments a..b and c..d (0 where they cross).
inline float SegmentsDistance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 r = b - a, s = d - c;
    const float den = Cross(r, s);
    if (std::fabs(den) > 1e-12f) {
        const float t = Cross(c - a, s) / den, u = Cross(c - a, r) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return 0;
    }
    return std::min({SegmentDistance(a, c, d), SegmentDistance(b, c, d), SegmentDistance(c, a, b),
                     SegmentDistance(d, a, b)});
}

/// Whether p lies inside the closed polygon (even-odd rule).
inline bool PointInPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace engine

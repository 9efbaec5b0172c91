#pragma once
#include <cstddef>
#include <vector>

#include "engine/Math.h"

// Plane geometry shared by the engine and the art: one definition of each, so
// the physics' convex split and the art's outline tracing agree to the bit.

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

}  // namespace engine

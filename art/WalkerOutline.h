#pragma once
// Outline tracing: the collision outline of a walk frame is traced from that
// very frame's coverage, so that what the player sees and what the ball hits
// are the same thing. Internal to the walkers' art.
#include <vector>

#include "art/WalkerPainter.h"
#include "engine/Image.h"
#include "engine/Math.h"

namespace art::walkers {

/// Alpha (0..1) of pixel (x, y); 0 outside the image.
float AlphaF(const engine::Image& img, int x, int y);

/// Outer contour of the coverage at alpha 0.5 of a picture of `box`,
/// simplified, in world units; counter-clockwise.
std::vector<engine::Vec2> TraceOutline(const engine::Image& img, const Box& box, float ppu);

/// The part of `box` a picture of it covers, and the union of two boxes.
Box CoverageBox(const engine::Image& img, const Box& box, float ppu);
Box Union(const Box& a, const Box& b);

}  // namespace art::walkers

#pragma once
// The painter of the walkers: one posed frame drawn as flat, softly shaded
// parts with a thin darker outline. Internal to the walkers' art.
#include "art/WalkerLooks.h"
#include "art/WalkerRig.h"
#include "engine/Image.h"

namespace art::walkers {

struct Box {
    float x0, y0, x1, y1;  // world, relative to the pivot
};

/// The pose drawn into a w x h picture of `box` at ppu pixels per unit.
engine::Image Render(const Look& look, const Body& body, const Pose& pose, const Box& box, float ppu, int w, int h);

}  // namespace art::walkers

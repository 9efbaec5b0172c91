#pragma once
#include "engine/Image.h"

/// Full-screen in-house adverts that promote the game's own features, shown
/// when no outside advert is available.
namespace art {

/// Number of house adverts: 0 daily gift, 1 streak rewards, 2 milestones.
int HouseAdvertCount();

/// The advert picture on the 1080 x 1920 canvas; image size is
/// round(1080 * scale) x round(1920 * scale). `which` is taken modulo the count.
engine::Image MakeHouseAdvert(int which, float scale);

}  // namespace art

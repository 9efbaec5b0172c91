#pragma once

#include "engine/Image.h"

/// Pictures of the start menu's reward panels. Sizes are canvas units,
/// `scale` real pixels per unit, as in art/Hud.h.
namespace art::retention {

/// One day of the streak: a rounded card, gold-edged for the reward days.
engine::Image DayCell(float width, float height, bool rewardDay, float scale);
/// The ball mark laid over a day cell once that day is reached.
engine::Image DayBall(float size, float scale);
/// A drawstring gift sack, size x size; drawn white so a tint colours it.
engine::Image GiftBag(float size, float scale);
/// The milestone slider's track and its fill.
engine::Image SliderTrack(float width, float height, float scale);
engine::Image SliderFill(float width, float height, float scale);
/// A green tick in a round badge: a milestone already claimed.
engine::Image ClaimedMark(float size, float scale);

/// A gold cup on a plinth: the milestones button, size x size.
engine::Image Trophy(float size, float scale);

}  // namespace art::retention

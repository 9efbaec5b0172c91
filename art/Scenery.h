#pragma once
#include "engine/Image.h"

/// The street the game is played on, and the small world sprites that sit
/// on it. Every function takes the pixels per world unit the picture is
/// made for and sizes its image from it.
namespace art {

/// Number of street looks (0 = day, 1 = evening, 2 = night).
int StreetLooks();

/// The whole 5.625 x 10 unit background of the game, image size
/// round(5.625 * ppu) x round(10 * ppu); its top row is world y = 5.
/// Near pavement y -5..-3, road with two vehicle lanes (-1.4, -0.5),
/// a zebra band holding the walker lanes (0.45..2.4), far pavement from
/// 3.3 and shop fronts under the sky. `look` wraps into 0..StreetLooks()-1.
engine::Image MakeStreet(int look, float pixelsPerUnit);

/// Aiming dot, about 0.12 units across, white with a soft shadow; the image
/// is square and the dot sits at its centre.
engine::Image MakeTrajectoryDot(float pixelsPerUnit);

/// The football: 0.5 units across, classic black and white panels, shaded;
/// square image of round(0.5 * ppu), transparent outside the ball.
engine::Image MakeBall(float pixelsPerUnit);

/// The painted kick line across the whole screen width: round(5.625 * ppu)
/// wide, round(0.12 * ppu) tall, line along the middle.
engine::Image MakeKickLine(float pixelsPerUnit);

/// The pad under the ball at the kick line, with arrows to both sides so it
/// reads as "drag me sideways": round(1.5 * ppu) x round(0.42 * ppu).
engine::Image MakeLauncherHandle(float pixelsPerUnit);

/// A soft ground shadow: an ellipse 1 unit wide and 0.25 units tall, dark
/// and see-through at its middle (alpha 0.32) and fading out to its rim;
/// image round(1 * ppu) x round(0.25 * ppu). Scaled to the size of what
/// stands on it.
engine::Image MakeGroundShadow(float pixelsPerUnit);

/// A puff of the ball's trail: a soft white disc 0.5 units across (the
/// ball's own art size), brightest at its middle, transparent at its rim.
engine::Image MakeBallTrail(float pixelsPerUnit);

}  // namespace art

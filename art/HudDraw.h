#pragma once
#include "art/Hud.h"

namespace art {
class Canvas;
}

/// Drawing pieces shared by the HUD and the adverts: they draw into an
/// existing canvas (pixels, y down) instead of making an image.
namespace art::hud {

/// Draws the icon centred at (cx, cy) within a size x size box.
void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float size, engine::Color color);
/// Draws the game's football of diameter d centred at (cx, cy).
void DrawBall(Canvas& c, float cx, float cy, float d);

}  // namespace art::hud

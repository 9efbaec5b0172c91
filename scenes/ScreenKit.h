#pragma once
// The game's pieces on top of the screen kit (uikit/ScreenKit.h), for the
// scene builders: the message popup and the street backdrops. Include this one header to build a
// screen.
#include <vector>

#include "uikit/ScreenKit.h"

class MessagePanel;

namespace kit {

/// The message popup over a whole canvas, hidden: a dimmed veil that takes
/// every press, a navy box with the message, the ball bag with its "+N" count
/// (shown when a message brings balls) and a close button.
MessagePanel* MessagePopup(Node canvas);

/// The street in one of its looks, drawn at the game's art size (a world
/// sprite, or a backdrop stretched over a screen).
engine::SpritePtr StreetSprite(int look);
/// Every look of the street, in order.
std::vector<engine::SpritePtr> StreetSprites();

}  // namespace kit

#pragma once
// The game's pieces on top of the screen kit (uikit/ScreenKit.h), for the
// scene builders: the message popup. Include this one header to build a
// screen.
#include "uikit/ScreenKit.h"

class MessagePanel;

namespace kit {

/// The message popup over a whole canvas, hidden: a dimmed veil that takes
/// every press, a navy box with the message, the ball bag with its "+N" count
/// (shown when a message brings balls) and a close button.
MessagePanel* MessagePopup(Node canvas);

}  // namespace kit

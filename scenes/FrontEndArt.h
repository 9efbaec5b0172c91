#pragma once
// Pieces the front-end scenes share: the sound controller that the first
// scene brings, the title backdrop and the menu music tracks.
#include <vector>

#include "game/AudioStorage.h"
#include "uikit/ScreenKit.h"

/// Brings the long-lived sound controller unless one is alive already.
void BringSoundManager();
/// The menu music tracks a visit picks from.
std::vector<AudioStorage> MenuMusics();

namespace kit {
/// The night-sky title backdrop over the whole canvas.
void TitleBackdrop(Node canvas, const std::string& name);
}  // namespace kit

#pragma once
#include "engine/Image.h"

/// Pictures of the title and loading screens. Sizes are in UI canvas units;
/// `scale` is real pixels per canvas unit (as in art/Hud.h).
namespace art::title {

/// The gold crown of the title, width x height (about 4:3).
engine::Image Crown(float width, float height, float scale);
/// The big football of the title, size x size, with its shine and a shadow.
engine::Image Ball(float size, float scale);
/// The night sky behind the title: deep navy with a floodlight glow at the
/// top and the street's kerb along the bottom.
engine::Image Backdrop(float width, float height, float scale);
/// The game's mark: the crown over the ball, with "Tunnel Street" below,
/// width x height (about 1:1).
engine::Image Mark(float width, float height, float scale);

}  // namespace art::title

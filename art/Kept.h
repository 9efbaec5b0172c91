#pragma once
// Art kept between runs in the art cache (engine/ArtCache.h): pictures and
// sounds that are the same on every run and slow to make (the streets, the
// engine hums, the music) are read from it when there, and made and stored
// in it when not. What is read is exactly what making gives.
#include <functional>
#include <string>

#include "engine/AudioClip.h"
#include "engine/Image.h"

namespace art {

/// The version of the code that makes the art, for the art cache's keys: a
/// hash of the art code, as built, and the drawing library's version.
std::string CodeVersion();

/// Picture `name` drawn at `pixelsPerUnit`: from the art cache when its file
/// is there and whole, else made by `make` and stored. `name` must name
/// everything else that changes the picture.
engine::Image KeptPicture(const std::string& name, float pixelsPerUnit, const std::function<engine::Image()>& make);

/// Sound `name`: from the art cache when its file is there and whole, else
/// made by `make` and stored.
engine::AudioClipPtr KeptSound(const std::string& name, const std::function<engine::AudioClipPtr()>& make);

}  // namespace art

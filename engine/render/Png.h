#pragma once
#include <string>

#include "engine/Image.h"

namespace engine {

/// Reads a picture file (PNG, also JPEG and others SDL_image knows) as RGBA;
/// an empty image (logged) when it cannot be read.
Image LoadPng(const std::string& path);
/// Writes a PNG; false (logged) on failure.
bool SavePng(const Image& image, const std::string& path);

}  // namespace engine

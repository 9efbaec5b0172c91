#pragma once
#include <string>

#include "engine/Image.h"

namespace engine {

/// Reads a picture file (PNG, also JPEG and others SDL_image knows) as RGBA;
/// an empty image (logged) when it cannot be read.
Image LoadPng(const std::string& path);
/// Writes a PNG; false (logged) on failure.
bool SavePng(const Image& image, const std::string& path);

/// Decodes picture bytes from outside (PNG, JPEG, ...) as RGBA. An empty
/// image, with `error` saying why, when the bytes are not a picture or the
/// picture is larger than `maxSide` pixels on a side. Never logs.
Image DecodePicture(const std::string& bytes, std::string& error, int maxSide = 4096);
/// The PNG file bytes of a picture; empty when it cannot be encoded.
std::string EncodePng(const Image& image);

}  // namespace engine

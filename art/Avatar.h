#pragma once
#include <string>

#include "engine/Image.h"

namespace art {

/// A generated profile picture for an account without one: a round badge in
/// a colour picked from `seed`, with up to two initials of `name` (the
/// first letters of its first two words) in white, on a transparent square
/// of `sizePx` pixels.
engine::Image Avatar(const std::string& name, const std::string& seed, int sizePx);

/// The initials Avatar draws: the first letter of each of the first two
/// words, upper-cased when ASCII; "?" when the name has none.
std::string AvatarInitials(const std::string& name);

}  // namespace art

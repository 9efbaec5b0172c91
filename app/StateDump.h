#pragma once
#include <nlohmann/json.hpp>

/// The state of the run for scripts and tests:
/// {"scene", "frame", "time", "unscaledTime", "realTime", "paused", "timeScale", "now",
///  "prefs": {"ints", "strings"}, "values": {...},
///  "objects": [{"name", "tag", "active", "x", "y", "z"}]}
/// `values` is everything published to engine::Values; `objects` lists every
/// object of the active and the persistent scene, in creation order, with its
/// world position and whether it is active in the hierarchy.
nlohmann::json StateDump();

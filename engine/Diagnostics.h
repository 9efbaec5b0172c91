#pragma once
#include <cstddef>

namespace engine {

/// Counts that long runs check between scenes: what is alive in the process
/// against what the loaded scenes hold, so that an object or a routine left
/// behind by a scene shows.
namespace Diagnostics {
/// Game objects and components made and not yet freed.
std::size_t LiveObjects();
/// Game objects and their components held by the active and the persistent scene.
std::size_t ObjectsInScenes();
/// Routines started and not yet finished.
std::size_t Routines();
/// Of those, the ones whose owner is destroyed, or not in a loaded scene.
std::size_t RoutinesWithoutOwner();
/// Timed calls (Invoke, InvokeRepeating) waiting to run.
std::size_t PendingInvokes();
}  // namespace Diagnostics

}  // namespace engine

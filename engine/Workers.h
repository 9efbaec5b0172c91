#pragma once
// Independent pieces of work run side by side on worker threads, for a load
// that makes many slow things at once (the game's art).
#include <functional>
#include <vector>

namespace engine {

/// Runs every job, each on one of a few worker threads made for the call,
/// and returns once all have finished. `progress(done, total)` is called on
/// the calling thread as jobs finish (at least once, with done == total).
/// Jobs must be safe to run at the same time as each other.
void RunSideBySide(const std::vector<std::function<void()>>& jobs,
                   const std::function<void(int done, int total)>& progress = {});

}  // namespace engine

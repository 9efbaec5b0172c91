#pragma once
// Everything deterministic about one walker that is slow to make: the
// pictures and outlines, the nutmeg windows and gap table made from the
// outlines, and the outlines' convex pieces for the colliders. Made once per
// process, when first needed; kept between runs in the art cache, so a
// later start reads them instead (about 1.5 s of drawing and tracing for the
// eight walkers). What a cache file holds is exactly what building gives.
#include <functional>
#include <vector>

#include "art/Walkers.h"
#include "engine/ArtCache.h"
#include "engine/Math.h"
#include "field/LegGaps.h"

namespace engine {
class ByteReader;
class ByteWriter;
}  // namespace engine

namespace field {

struct WalkerAssets {
    art::WalkerArt art;
    /// The leg gap of each walk frame at the depth line, for the ball that
    /// reaches the walker's lane.
    std::vector<FrameWindow> windows;
    /// The leg gaps for balls of several sizes.
    GapTable gapTable;
    /// The convex pieces of each outline, in outline order.
    std::vector<std::vector<std::vector<engine::Vec2>>> pieces;
};

/// The art cache key of walker `index` (0..7) drawn at `pixelsPerUnit`:
/// the version of the code that makes it and every input that changes it.
engine::ArtCache::Key WalkerAssetsKey(int index, float pixelsPerUnit);

/// The assets made from scratch (no cache).
WalkerAssets BuildWalkerAssets(int index, float pixelsPerUnit);

/// The assets read from the art cache when its file is there and whole,
/// else built and stored in it; `built` (when given) says which. Always
/// made anew (WalkerAssetsFor keeps them).
WalkerAssets LoadOrBuildWalkerAssets(int index, float pixelsPerUnit, bool* built = nullptr);

/// Walker `index`'s assets at `pixelsPerUnit`, made (LoadOrBuildWalkerAssets)
/// the first time they are asked for in this process and kept. Thread-safe.
const WalkerAssets& WalkerAssetsFor(int index, float pixelsPerUnit);

/// One job for each of the eight walkers whose assets are not made yet at
/// `pixelsPerUnit` (WalkerAssetsFor), to run side by side with other work.
std::vector<std::function<void()>> WalkerJobs(float pixelsPerUnit);

/// Makes the assets of all eight walkers that are not made yet on worker
/// threads, side by side, and returns when all are there; `report` gets the
/// share done (0..1) on the calling thread as each one is.
void PrepareWalkers(float pixelsPerUnit, const std::function<void(float)>& report = {});

/// The assets as bytes, and back (false for bytes that do not hold a
/// whole, consistent walker).
void WriteWalkerAssets(engine::ByteWriter& out, const WalkerAssets& assets);
bool ReadWalkerAssets(engine::ByteReader& in, WalkerAssets& assets);

/// Walkers built from scratch in this process (tests, the benchmark).
int WalkerBuilds();

}  // namespace field

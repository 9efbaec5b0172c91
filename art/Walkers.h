#pragma once
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

namespace engine {
class ByteReader;
class ByteWriter;
}  // namespace engine

namespace art {

/// The pictures and the collision data of one person crossing the street.
///
/// Everything positional is in world units relative to the pivot (the centre
/// of the feet line), +y up, for the walker facing +x; walking left is the
/// mirror image. Each walk frame's outline is traced from the drawn frame
/// itself, so a ball that touches the drawing touches the outline.
struct WalkerArt {
    float pixelsPerUnit = 0;
    /// Pivot in the images, normalized: x from the left edge, y from the
    /// BOTTOM edge (0 = bottom). Same for every frame of this walker.
    engine::Vec2 pivot;
    std::vector<engine::Image> walkFrames;     ///< one walk (or run) cycle, facing +x
    std::vector<engine::Image> stumbleFrames;  ///< the stumble after a hit by a ball
    /// One closed polygon (counter-clockwise) per walk frame.
    std::vector<std::vector<engine::Vec2>> outlines;
    float height = 0;  ///< head to feet, world units
    std::string description;
};

/// Number of distinct walkers (8): 0..3 walk slowly, 4..7 run.
int WalkerCount();

/// Draws walker `index` (0..WalkerCount()-1, taken modulo) at pixelsPerUnit.
/// The outlines do not depend on pixelsPerUnit.
WalkerArt MakeWalker(int index, float pixelsPerUnit);

/// The walker as bytes (for the art cache), and back: exactly the same
/// pictures, pivot and outlines. False for bytes that do not hold a whole,
/// consistent walker (the art is then left as it was).
void WriteWalker(engine::ByteWriter& out, const WalkerArt& art);
bool ReadWalker(engine::ByteReader& in, WalkerArt& art);

/// Whether the drawn walk frame is (mostly) opaque at a local point (world
/// units relative to the pivot, +y up). False outside the image.
bool FrameOpaqueAt(const WalkerArt& art, int frame, engine::Vec2 localPoint);

/// Alpha (0..1) of a drawn image at a local point, bilinear; 0 outside.
float ImageAlphaAt(const WalkerArt& art, const engine::Image& image, engine::Vec2 localPoint);

/// What a contact sheet marks on one walk frame, in local units: rings of
/// one radius (a ball, say) and a dot, drawn highlighted or plain.
struct FrameMarks {
    std::vector<engine::Vec2> rings;
    float ringRadius = 0;
    engine::Vec2 dot;
    bool highlight = false;
};

/// Contact sheet of a walker: the walk frames in a row, the same frames with
/// their outline in red and `marks` (one per walk frame, if any), and the
/// stumble frames.
engine::Image WalkerContactSheet(const WalkerArt& art, const std::vector<FrameMarks>& marks = {});

}  // namespace art

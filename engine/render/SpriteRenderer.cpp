/*
 * Keeps a list of the live sprite renderers and turns it, each time it is asked, into a
 * back-to-front draw order. Components enter the list on construction and leave on destruction.
 * For drawing, a sprite's corners go from local space through its transform to the world, then
 * through the camera to canvas points, which Graphics receives with the texture and tint. The
 * cover test takes the same path for the first sprite in that order.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {

// Every live renderer; the frame sorts the enabled ones. Scenes own the
// components, so this only observes them.
std::vector<SpriteRenderer*>& Registry() {
    static std::vector<SpriteRenderer*> all;
    return all;
}
std::uint64_t gNextCreation = 0;

}  // namespace

// The creation number only grows, so it can settle ties in the draw order.
SpriteRenderer::SpriteRenderer() : creation_(++gNextCreation) { Registry().push_back(this); }

SpriteRenderer::~SpriteRenderer() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Corners run top-left, top-right, bottom-right, bottom-left of the unflipped picture. Width 4
// with pivot.x 0.25 gives left -1 and right 3; flipX makes them 1 and -3, mirroring about the
// pivot while the corner order stays tied to the picture.
void SpriteRenderer::WorldCorners(Vec3 out[4]) const {
    Vec2 size = sprite ? sprite->WorldSize() : Vec2{};
    Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
    float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
    float bottom = -pivot.y * size.y, top = (1 - pivot.y) * size.y;
    // A flip sends the picture's left edge to the other side of the pivot.
    if (flipX) left = -left, right = -right;
    if (flipY) bottom = -bottom, top = -top;
    const Vec3 local[4] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
    Affine m = transform() ? transform()->LocalToWorld() : Affine{};
    for (int i = 0; i < 4; ++i) out[i] = m.Apply(local[i]);
}

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    Vec3 c[4];
    WorldCorners(c);
    // All four corners count, since a rotated sprite can have its extremes at any of them.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The returned list is shared and refilled by the next call, so use it at once and don't keep it.
const std::vector<SpriteRenderer*>& SpriteRenderer::DrawList() {
    struct Entry {
        SpriteRenderer* r;
        float z;
    };
    // Kept from frame to frame: a frame makes no new vector.
    static std::vector<Entry> entries;
    static std::vector<SpriteRenderer*> out;
    entries.clear();
    for (SpriteRenderer* r : Registry()) {
        if (!r->sprite || !r->sprite->texture || !r->gameObject() || !r->isActiveAndEnabled()) continue;
        // The depth is read once here rather than in every comparison of the sort.
        entries.push_back({r, r->transform()->position().z});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Lower sortingOrder draws first, then larger z, then the older renderer. So (order 0, z
        // 5) comes before (0, 2), and both before (1, 9). std::sort isn't stable, so without the
        // last step equal sprites could swap between frames.
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.r->creation_ < b.r->creation_;
    });
    out.clear();
    for (auto& e : entries) out.push_back(e.r);
    return out;
}

namespace {
void CanvasCorners(const SpriteRenderer& r, const Camera& camera, Vec2 canvas[4]) {
    Vec3 world[4];
    r.WorldCorners(world);
    for (int i = 0; i < 4; ++i) canvas[i] = camera.WorldToScreenPoint(world[i]).xy();
}
}  // namespace

bool SpriteRenderer::FirstCoversView(const Camera& camera) {
    const auto& list = DrawList();
    if (list.empty()) return false;
    const SpriteRenderer& first = *list.front();
    Vec2 canvas[4];
    CanvasCorners(first, camera, canvas);
    // The sprite and texture need no null check, as the draw list leaves out renderers lacking
    // either.
    return Graphics::CoversView(first.sprite->texture.get(), canvas, first.color);
}

void SpriteRenderer::Draw(const Camera& camera) const {
    if (!sprite || !sprite->texture) return;
    Vec2 canvas[4];
    CanvasCorners(*this, camera, canvas);
    Graphics::DrawQuad(sprite->texture.get(), sprite->PixelRect(), canvas, color);
}

void SpriteRenderer::DrawAll(const Camera& camera) {
    for (SpriteRenderer* r : DrawList()) r->Draw(camera);
}

}  // namespace engine

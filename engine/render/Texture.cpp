/*
 * Gives pictures their identity and sprites their size. A change of pixels renews both the version
 * and the process-wide content id, so copies made from the old pixels can be told stale.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <utility>

#include "engine/render/RenderDevice.h"

namespace engine {

namespace {
// Pictures are made on loader threads too.
std::atomic<std::uint64_t> gNextContentId{0};
}  // namespace

// The atomic increment hands concurrent callers different ids; the first is 1.
std::uint64_t Texture::NewContentId() { return ++gNextContentId; }

std::shared_ptr<Texture> Texture::FromImage(Image image, std::string name) {
    auto tex = std::make_shared<Texture>();
    tex->name_ = std::move(name);
    tex->image_ = std::move(image);
    return tex;
}

Texture::~Texture() {
    // The GPU copy belongs to the renderer; it may already be gone.
    RenderDevice::ReleaseTexture(this);
}

void Texture::SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
    contentId_ = NewContentId();
}

std::shared_ptr<Sprite> Sprite::Make(TexturePtr tex, float pixelsPerUnit, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(tex);
    s->pixelsPerUnit = pixelsPerUnit;
    s->pivot = pivot;
    return s;
}

Rect Sprite::PixelRect() const {
    if (region.width > 0 && region.height > 0) return region;
    if (!texture) return {};
    return {0, 0, float(texture->width()), float(texture->height())};
}

Vec2 Sprite::WorldSize() const {
    Rect r = PixelRect();
    // A density of zero or less falls back to 100, so the division is defined: a region 200 pixels
    // wide is then 2 units wide.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return {r.width / ppu, r.height / ppu};
}

}  // namespace engine

/*
 * Turns an image widget into at most one textured quad. BuildQuads picks the picture (the sprite,
 * a generated rounded mask or none), cuts it for the fill amount and maps what is left to canvas
 * corners. Rounded and radial shapes are drawn pixel by pixel into textures that the widget keeps,
 * one of each kind, and redraws when an input they are compared on changes. The widget's colour
 * goes into the quad's tint and not into those textures, so animating the colour costs no rebuild.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Shared by all images and counts rounded and radial pictures together; it only goes up, so
// compare two readings.
int gMaskBuilds = 0;
constexpr int kMaxMaskPx = 2048;

// Falls back to 0.5 when the renderer reports no positive scale, so mask sizes never collapse to
// zero.
float PixelScale() {
    float s = Graphics::PixelsPerCanvasUnit();
    return s > 0 ? s : 0.5f;
}

// At least 1, so a tiny rect still gets a picture. At scale 0.5, 100 units give 50 pixels and 5000
// units give 2500, held to 2048.
int ToPx(float canvasUnits, float scale) {
    return std::clamp(int(std::lround(canvasUnits * scale)), 1, kMaxMaskPx);
}

// Start direction of a radial sweep, degrees counter-clockwise from +x (y up).
float RadialStart(int origin) {
    switch (origin) {
        case UIImage::RadialRight: return 0;
        case UIImage::RadialTop: return 90;
        case UIImage::RadialLeft: return 180;
        default: return 270;  // bottom
    }
}
}  // namespace

int UIImage::MaskBuildCount() { return gMaskBuilds; }

void UIImage::SetNativeSize(float pixelsPerCanvasUnit) {
    auto* rt = rectTransform();
    // A density of zero or less is refused because it divides below. A 200 x 100 sprite at 2
    // pixels per unit gives 100 x 50.
    if (!rt || !sprite || pixelsPerCanvasUnit <= 0) return;
    Rect px = sprite->PixelRect();
    rt->sizeDelta = {px.width / pixelsPerCanvasUnit, px.height / pixelsPerCanvasUnit};
}

TexturePtr UIImage::RoundedTexture(int w, int h, float radius) {
    // Limited before the cache check, so every radius beyond half the shorter side shares one
    // picture, with fully round ends.
    radius = std::min(radius, 0.5f * std::min(w, h));
    if (rounded_ && roundedW_ == w && roundedH_ == h && roundedR_ == radius) return rounded_;
    ++gMaskBuilds;
    engine::Image img(w, h);
    // Half extents of the inner rectangle left after taking the radius off each side; the outline
    // lies exactly `radius` away from it.
    const float hx = 0.5f * w - radius, hy = 0.5f * h - radius;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = std::max(std::fabs(x + 0.5f - 0.5f * w) - hx, 0.0f);
            float dy = std::max(std::fabs(y + 0.5f - 0.5f * h) - hy, 0.0f);
            // One-pixel soft edge: with radius 10, a pixel centre 9.5 from the inner rectangle is
            // opaque, one at 10 is half covered and one at 10.5 is clear.
            float cover = Clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0, 1);
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = std::uint8_t(std::lround(cover * 255));
        }
    rounded_ = Texture::FromImage(std::move(img), "ui-rounded");
    roundedW_ = w;
    roundedH_ = h;
    roundedR_ = radius;
    return rounded_;
}

// Bakes the sweep into the alpha of a copy of `base`'s region, or into a plain white picture of
// the rect's size when there is no base. The base may be a sprite's texture or the rounded mask.
TexturePtr UIImage::RadialTexture(const TexturePtr& base, Rect src, float amount) {
    int w, h;
    if (base) {
        w = std::clamp(int(src.width), 1, kMaxMaskPx);
        h = std::clamp(int(src.height), 1, kMaxMaskPx);
    } else {
        const float scale = PixelScale();
        Vec2 size = rectTransform()->Size();
        w = ToPx(size.x, scale);
        h = ToPx(size.y, scale);
    }
    // Rounded to thousandths, so tiny changes of the fill reuse the picture. The sweep is computed
    // from the step and so agrees with the cache key: 0.2504 gives step 250, which is 90 degrees.
    const int step = int(std::lround(amount * 1000));
    if (radial_ && radialBase_ == base.get() && (!base || radialBaseVersion_ == base->version()) &&
        radialSrc_.x == src.x && radialSrc_.y == src.y && radialSrc_.width == src.width && radialSrc_.height == src.height &&
        radialStep_ == step && radialOrigin_ == fillOrigin && radialClockwise_ == fillClockwise && radialW_ == w && radialH_ == h)
        return radial_;
    ++gMaskBuilds;
    engine::Image img(w, h);
    const float start = RadialStart(fillOrigin);
    const float sweep = step / 1000.0f * 360.0f;
    const float radiusPx = 0.5f * std::min(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offset from the centre to the pixel's centre, with y turned upwards to match the
            // angles of RadialStart.
            const float vx = x + 0.5f - 0.5f * w, vy = 0.5f * h - (y + 0.5f);
            const float a = std::atan2(vy, vx) * Rad2Deg;
            float delta = fillClockwise ? start - a : a - start;
            // Degrees travelled from the start in the sweep's direction. Adding 720 keeps fmod's
            // input positive: clockwise from the top (90), a pixel at the left (180) gives -90,
            // then 630, then 270.
            delta = std::fmod(delta + 720.0f, 360.0f);
            // Soft edge about one pixel wide along the sweep's end.
            const float r = std::max(1.0f, std::min(radiusPx, std::sqrt(vx * vx + vy * vy)));
            // The angle left to the sweep's end becomes an arc length in pixels, so the edge is
            // equally soft near the centre and far out.
            const float cover = Clamp((sweep - delta) * Deg2Rad * r + 0.5f, 0, 1);
            std::uint8_t* p = img.Pixel(x, y);
            if (base) {
                const Image& bi = base->image();
                int sx = std::clamp(int(src.x) + x, 0, bi.width - 1), sy = std::clamp(int(src.y) + y, 0, bi.height - 1);
                const std::uint8_t* s = bi.Pixel(sx, sy);
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                // Multiplied, so transparent parts of a sprite and rounded corners survive the
                // sweep.
                p[3] = std::uint8_t(std::lround(s[3] * cover));
            } else {
                p[0] = p[1] = p[2] = 255;
                p[3] = std::uint8_t(std::lround(cover * 255));
            }
        }
    radial_ = Texture::FromImage(std::move(img), "ui-radial");
    radialBase_ = base.get();
    radialBaseVersion_ = base ? base->version() : 0;
    radialSrc_ = src;
    radialStep_ = step;
    radialOrigin_ = fillOrigin;
    radialClockwise_ = fillClockwise;
    radialW_ = w;
    radialH_ = h;
    return radial_;
}

void UIImage::BuildQuads(std::vector<UIQuad>& out) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->LocalRect();
    if (r.width <= 0 || r.height <= 0) return;

    TexturePtr tex;
    Rect src;
    if (sprite && sprite->texture) {
        tex = sprite->texture;
        src = sprite->PixelRect();
        // A 200 x 100 sprite in a 100 x 100 rect has aspect 2 against 1, so the height becomes 50
        // and y moves by 25.
        if (preserveAspect && src.width > 0 && src.height > 0) {
            const float aspect = src.width / src.height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
    } else if (cornerRadius > 0) {
        const float scale = PixelScale();
        tex = RoundedTexture(ToPx(r.width, scale), ToPx(r.height, scale), cornerRadius * scale);
        src = {0, 0, float(tex->width()), float(tex->height())};
    }

    UIQuad q;
    q.tint = DrawColor();
    if (type == Type::Filled) {
        const float fill = Clamp(fillAmount, 0, 1);
        if (fill <= 0) return;
        // A full image skips the cuts, so a radial one at 1 builds no mask.
        if (fill < 1) switch (fillMethod) {
            // Rect and source lose the same share, so the picture is uncovered and not squeezed.
            // At 0.25 from the right, a 200-wide rect moves by 150 and keeps 50.
            case FillMethod::Horizontal:
                if (fillOrigin == Right) {
                    r.x += r.width * (1 - fill);
                    src.x += src.width * (1 - fill);
                }
                r.width *= fill;
                src.width *= fill;
                break;
            case FillMethod::Vertical:
                // Local rects are y up, texture pixels y down.
                if (fillOrigin == Top) r.y += r.height * (1 - fill);
                else src.y += src.height * (1 - fill);
                r.height *= fill;
                src.height *= fill;
                break;
            case FillMethod::Radial360:
                tex = RadialTexture(tex, src, fill);
                // The new texture holds just the source region, so the quad now takes all of it.
                src = {0, 0, float(tex->width()), float(tex->height())};
                break;
        }
    }
    q.tex = tex;
    q.src = src;
    rt->CanvasCorners(r, q.corners);
    out.push_back(std::move(q));
}

}  // namespace engine

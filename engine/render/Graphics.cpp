#include "engine/render/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

SDL_Renderer* gRenderer = nullptr;
// Before Init the default window's numbers hold, so sizes computed early (text,
// art resolution) are sensible.
int gOutputW = 540, gOutputH = 960;
SDL_Rect gView{0, 0, 540, 960};
std::atomic<int> gViewWidth{540};
bool gClipEmpty = false;
// Textures that hold a copy in the current renderer, so Shutdown can free them
// before the renderer goes (SDL frees them with it, leaving dangling handles).
std::unordered_set<Texture*> gUploaded;
int gUploads = 0;

Uint8 ToByte(float v) { return Uint8(std::lround(Clamp(v, 0, 1) * 255.0f)); }

SDL_FPoint ToPixels(Vec2 canvas) {
    float s = gView.w / Camera::canvasWidth;
    return {gView.x + canvas.x * s, gView.y + canvas.y * (gView.h / Camera::canvasHeight)};
}

void FreeMirror(Texture* tex) {
    if (tex->nativeMirror && gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->nativeMirror));
    tex->nativeMirror = nullptr;
    tex->mirrorVersion = 0;
}

// The picture with left and right swapped, made once per version: a walker
// walking the other way is then a plain copy too.
SDL_Texture* MirrorOf(Texture* tex, SDL_Texture* native) {
    if (tex->nativeMirror && tex->mirrorVersion == tex->version()) return static_cast<SDL_Texture*>(tex->nativeMirror);
    FreeMirror(tex);
    const Image& img = tex->image();
    std::vector<std::uint8_t> mirrored(img.rgba.size());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            std::memcpy(&mirrored[(std::size_t(y) * img.width + (img.width - 1 - x)) * 4],
                        &img.rgba[(std::size_t(y) * img.width + x) * 4], 4);
    SDL_Texture* m = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!m) return nullptr;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(native, &scale);
    SDL_SetTextureScaleMode(m, scale);
    SDL_UpdateTexture(m, nullptr, mirrored.data(), img.width * 4);
    tex->nativeMirror = m;
    tex->mirrorVersion = tex->version();
    return m;
}

// Upright rectangles (most sprites, all of the UI) go through the blitter:
// the software renderer draws them several times faster than triangles.
bool DrawAxisAligned(Texture* tex, SDL_Texture* native, bool opaque, Rect srcPx, const Vec2 corners[4], SDL_Color c) {
    const Vec2 &tl = corners[0], &tr = corners[1], &br = corners[2], &bl = corners[3];
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
    SDL_FPoint a = ToPixels({std::min(tl.x, tr.x), std::min(tl.y, bl.y)});
    SDL_FPoint b = ToPixels({std::max(tl.x, tr.x), std::max(tl.y, bl.y)});
    SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
    if (dst.w <= 0 || dst.h <= 0) return true;
    if (!native) {
        SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(gRenderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(gRenderer, &dst);
        return true;
    }
    int flip = SDL_FLIP_NONE;
    if (tl.x > tr.x) flip |= SDL_FLIP_HORIZONTAL;
    if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
    SDL_Rect src{int(std::lround(srcPx.x)), int(std::lround(srcPx.y)), int(std::lround(srcPx.width)),
                 int(std::lround(srcPx.height))};
    if (flip == SDL_FLIP_HORIZONTAL && tex) {
        if (SDL_Texture* m = MirrorOf(tex, native)) {
            native = m;
            src.x = tex->width() - (src.x + src.w);
            flip = SDL_FLIP_NONE;
        }
    }
    SDL_SetTextureColorMod(native, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(native, c.a);
    SDL_SetTextureBlendMode(native, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The plain copy unless flipped: the software renderer's copy with a
    // flip goes through a temporary picture for every draw.
    if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(gRenderer, native, &src, &dst);
    else SDL_RenderCopyExF(gRenderer, native, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    return true;
}

}  // namespace

// --- Device ---

SDL_Renderer* RenderDevice::Get() { return gRenderer; }
void RenderDevice::Set(SDL_Renderer* renderer) { gRenderer = renderer; }

void RenderDevice::SetOutputSize(int w, int h) {
    gOutputW = std::max(w, 0);
    gOutputH = std::max(h, 0);
    // Fit the tallest 9:16 rectangle; the rest becomes bars left/right or top/bottom.
    int vw = gOutputW, vh = int(std::lround(gOutputW * 16.0 / 9.0));
    if (vh > gOutputH) {
        vh = gOutputH;
        vw = int(std::lround(gOutputH * 9.0 / 16.0));
    }
    gView = {(gOutputW - vw) / 2, (gOutputH - vh) / 2, vw, vh};
    gViewWidth = vw;
    gClipEmpty = false;
}

int RenderDevice::OutputWidth() { return gOutputW; }
int RenderDevice::OutputHeight() { return gOutputH; }
SDL_Rect RenderDevice::ViewRect() { return gView; }
int RenderDevice::ViewWidth() { return gViewWidth; }

SDL_Texture* RenderDevice::Upload(Texture* tex) {
    if (!gRenderer || !tex || tex->image().Empty()) return nullptr;
    const Image& img = tex->image();
    auto* native = static_cast<SDL_Texture*>(tex->native);
    if (native && tex->nativeVersion == tex->version()) return native;
    if (native) {
        int w = 0, h = 0;
        SDL_QueryTexture(native, nullptr, nullptr, &w, &h);
        if (w != img.width || h != img.height) {
            SDL_DestroyTexture(native);
            native = nullptr;
        }
    }
    if (!native) {
        native = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width,
                                   img.height);
        if (!native) {
            tex->native = nullptr;
            gUploaded.erase(tex);
            return nullptr;
        }
        SDL_SetTextureScaleMode(native, SDL_ScaleModeLinear);
    }
    // An opaque picture (the street) is drawn without blending at full
    // alpha: the same pixels, at a fraction of the cost.
    bool opaque = true;
    for (std::size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    tex->nativeOpaque = opaque;
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(native, nullptr, img.rgba.data(), img.width * 4);
    ++gUploads;
    tex->native = native;
    tex->nativeVersion = tex->version();
    gUploaded.insert(tex);
    return native;
}

int RenderDevice::UploadCount() { return gUploads; }

void RenderDevice::ReleaseTexture(Texture* tex) {
    if (!tex || !tex->native) return;
    FreeMirror(tex);
    if (gUploaded.erase(tex) && gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->native));
    tex->native = nullptr;
    tex->nativeVersion = 0;
}

void RenderDevice::ReleaseAll() {
    for (Texture* tex : gUploaded) {
        FreeMirror(tex);
        if (gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->native));
        tex->native = nullptr;
        tex->nativeVersion = 0;
    }
    gUploaded.clear();
}

// --- Drawing ---

void Graphics::DrawQuad(const Texture* tex, Rect srcPx, const Vec2 corners[4], Color tint) {
    if (!gRenderer || tint.a <= 0 || gClipEmpty) return;
    SDL_Texture* native = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (tex) {
        native = RenderDevice::Upload(const_cast<Texture*>(tex));
        if (!native) return;
        float w = float(tex->width()), h = float(tex->height());
        if (srcPx.width <= 0 || srcPx.height <= 0) srcPx = {0, 0, w, h};
        u0 = srcPx.x / w;
        v0 = srcPx.y / h;
        u1 = srcPx.xMax() / w;
        v1 = srcPx.yMax() / h;
    }
    SDL_Color c{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    if (DrawAxisAligned(const_cast<Texture*>(tex), native, tex && tex->nativeOpaque, srcPx, corners, c)) return;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex verts[4];
    for (int i = 0; i < 4; ++i) verts[i] = {ToPixels(corners[i]), c, uv[i]};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
    if (native) SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(gRenderer, native, verts, 4, indices, 6);
}

bool Graphics::CoversView(const Texture* tex, const Vec2 corners[4], Color tint) {
    if (!gRenderer || !tex || ToByte(tint.a) != 255) return false;
    if (!RenderDevice::Upload(const_cast<Texture*>(tex)) || !tex->nativeOpaque) return false;
    const Vec2 &tl = corners[0], &tr = corners[1], &br = corners[2], &bl = corners[3];
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
    const SDL_FPoint a = ToPixels({std::min(tl.x, tr.x), std::min(tl.y, bl.y)});
    const SDL_FPoint b = ToPixels({std::max(tl.x, tr.x), std::max(tl.y, bl.y)});
    return a.x <= gView.x && a.y <= gView.y && b.x >= gView.x + gView.w && b.y >= gView.y + gView.h;
}

void Graphics::FillRect(Rect canvasRect, Color color) {
    const Vec2 corners[4] = {{canvasRect.xMin(), canvasRect.yMin()},
                             {canvasRect.xMax(), canvasRect.yMin()},
                             {canvasRect.xMax(), canvasRect.yMax()},
                             {canvasRect.xMin(), canvasRect.yMax()}};
    DrawQuad(nullptr, {}, corners, color);
}

void Graphics::SetClip(Rect canvasRect) {
    if (!gRenderer) return;
    SDL_Rect clip = gView;
    if (canvasRect.width > 0 && canvasRect.height > 0) {
        SDL_FPoint a = ToPixels({canvasRect.xMin(), canvasRect.yMin()});
        SDL_FPoint b = ToPixels({canvasRect.xMax(), canvasRect.yMax()});
        SDL_Rect want{int(std::floor(a.x)), int(std::floor(a.y)), 0, 0};
        want.w = int(std::ceil(b.x)) - want.x;
        want.h = int(std::ceil(b.y)) - want.y;
        // Never draw into the letterbox bars.
        if (!SDL_IntersectRect(&want, &gView, &clip)) clip = {gView.x, gView.y, 0, 0};
    }
    // SDL reads an empty rectangle as "no clip", so an empty clip skips drawing instead.
    gClipEmpty = clip.w <= 0 || clip.h <= 0;
    if (!gClipEmpty) SDL_RenderSetClipRect(gRenderer, &clip);
}

float Graphics::PixelsPerCanvasUnit() { return gView.w / Camera::canvasWidth; }
int Graphics::ViewPixelWidth() { return gView.w; }
int Graphics::ViewPixelHeight() { return gView.h; }

}  // namespace engine

#include "engine/render/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/render/Blend.h"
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
// The software renderer copies a picture in the output's own format as rows
// of memory, and converts any other pixel by pixel: opaque pictures (the
// street) are uploaded in that format when it has 8 bits a channel in 4
// bytes. An opaque pixel converts exactly, so their unblended copies, scaled
// or not, give the same pixels; their blended copies (faded) would not, and
// use an RGBA copy.
Uint32 gOpaqueFormat = SDL_PIXELFORMAT_RGBA32;
std::vector<std::uint8_t> gConverted;  // a picture's pixels in its upload format, while uploading

// --- The frame's draw commands ---
//
// A frame's drawing is recorded as a list of commands and run at its end.
// When the first commands of the list have been the same for two frames
// running and cost enough to draw, they are drawn once into a picture of the
// whole output (the frame cache) and the frames after it start with one
// opaque copy of that picture, drawing only the rest: a pause or game-over
// screen over a frozen game, a menu over its backdrop. Drawing into a picture
// of the output's own pixel format runs the same blending as drawing on the
// output, so the pixels are the same.

struct Command {
    enum Kind : std::uint8_t { Clear, Fill, Copy, Geometry };
    Kind kind = Clear;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    int flip = SDL_FLIP_NONE;
    bool clipped = false;  // false: no clip rectangle at all
    SDL_Rect clip{};
    SDL_Color color{};
    SDL_Texture* native = nullptr;
    std::uint64_t content = 0;  // the texture's content id
    SDL_Rect src{};
    SDL_FRect dst{};
    SDL_Vertex verts[4]{};
};

bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool operator==(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool operator==(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool Same(const Command& a, const Command& b) {
    if (a.kind != b.kind || a.blend != b.blend || a.flip != b.flip || a.clipped != b.clipped ||
        !(a.color == b.color) || a.native != b.native || a.content != b.content)
        return false;
    if (a.clipped && !(a.clip == b.clip)) return false;
    switch (a.kind) {
    case Command::Clear:
        return true;
    case Command::Fill:
        return a.dst == b.dst;
    case Command::Copy:
        return a.src == b.src && a.dst == b.dst;
    case Command::Geometry:
        for (int i = 0; i < 4; ++i) {
            const SDL_Vertex &u = a.verts[i], &v = b.verts[i];
            if (u.position.x != v.position.x || u.position.y != v.position.y || !(u.color == v.color) ||
                u.tex_coord.x != v.tex_coord.x || u.tex_coord.y != v.tex_coord.y)
                return false;
        }
        return true;
    }
    return false;
}

struct FrameCommands {
    bool recording = false;
    // Something the recorded commands use was about to change mid-frame, so
    // they were drawn at once: this frame neither uses nor makes the cache.
    bool drawnEarly = false;
    std::size_t drawn = 0;  // commands of `list` already run
    std::vector<Command> list, previous;
    std::size_t previousCommon = 0;  // how many of the previous frame's matched the one before
    // The clip rectangle currently set on the renderer, to set it only when it changes.
    bool clipKnown = false, clipSet = false;
    SDL_Rect clipNow{};
    // The current Graphics::SetClip state, stamped on each command.
    bool clipped = false;
    SDL_Rect clip{};
    // A dry frame (BeginDryFrame): recorded, never drawn.
    bool dry = false;
};

struct FrameCache {
    bool enabled = true;
    bool valid = false;
    std::size_t commands = 0;  // how many of the frame's first commands it holds
    SDL_Texture* target = nullptr;
    int w = 0, h = 0;
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    // The renderer has no render targets (or refused one): no cache until
    // the next renderer.
    bool unavailable = false;
    int bakes = 0, uses = 0;
};

FrameCommands gFrame;
FrameCache gCache;

// --- Redrawing only what changed (software renderer) ---
//
// The software renderer's output keeps its pixels from one frame to the
// next, and a pixel's colour depends only on the draws that cover it, in
// order. So where this frame's draws are the last frame's, in the same order,
// the pixel is already right. The frame's draws are matched in order against
// the last frame's; the boxes of the ones without a match (moved, changed,
// new or gone) are merged into a few rectangles, and each rectangle is
// redrawn with every draw that touches it, clipped to it. A frame whose first
// draw does not cover the whole output opaquely, or whose changes cover most
// of it, is drawn whole.
//
// A clip cuts a plain copy or a fill exactly, but the renderer samples a
// scaled copy cut by a clip differently from a whole one, and a flipped or
// turned draw is not known to be cut exactly either: such a draw is never
// cut, a rectangle that touches it grows to hold it.

struct PartialRedraw {
    bool enabled = true;
    // The output keeps its pixels between frames (the software renderer).
    bool outputKeeps = false;
    // The output holds gFrame.previous, drawn at this size.
    bool lastDrawn = false;
    int w = 0, h = 0;
    std::vector<SDL_Rect> boxes;  // each draw's box in output pixels, cut by its own clip
    std::vector<std::uint8_t> matched, previousMatched;
    std::vector<SDL_Rect> rects;
    int partialFrames = 0, wholeFrames = 0;
    long long lastPixels = 0;
};

PartialRedraw gPartial;

// --- Plain copies blended here (software renderer) ---
//
// The software renderer blends a translucent picture one pixel at a time.
// An upright copy of one of our RGBA pictures at its own size onto an RGB
// output is blended here instead, four pixels at a time, with the
// renderer's own arithmetic (Blend.h), so the pixels are the same. That
// arithmetic is checked against the renderer's when it starts; where they
// differ, the renderer blends everything.

struct OwnBlend {
    bool enabled = true;
    bool matches = false;  // the renderer's blend gave ours on the check
    std::function<SDL_Surface*()> output;
    bool intoCache = false;  // drawing into the frame cache's picture, not the output
    long long draws = 0;
};

OwnBlend gOwnBlend;

// --- Pictures kept at their drawn size (software renderer) ---
//
// The software renderer draws a scaled, smoothed copy by stretching the
// picture into a temporary one of the drawn size and copying that: every
// draw, for every walker drawn at its street's scale. A picture drawn again
// at a size it was drawn at before (in this frame or an earlier one) is
// stretched once here, the same way, and then copied unscaled, which gives
// the same pixels: a walker at its street's scale, and every ball, which
// passes through the same sizes as the one before it. A size seen once (a
// panel growing as it opens) is only remembered. The store is bounded in
// entries and pixels; the entries used longest ago make room, never one a
// draw of this frame uses.

struct Stretched {
    std::uint64_t content = 0;  // 0: a free slot
    bool mirrored = false;
    SDL_Rect src{};
    int w = 0, h = 0;
    SDL_Texture* texture = nullptr;  // null: seen once, not made yet
    std::uint64_t lastFrame = 0;
};

// Slots for the entries, and the open-addressed index over them (twice as
// many places, a power of two, so that a lookup probes a place or two).
constexpr int kStretchedSlots = 2048;
// What the kept pictures may hold at most, in pixels.
constexpr long long kStretchedPixels = 8LL << 20;

struct StretchedPictures {
    bool enabled = false;  // the renderer is the software one
    int slotLimit = kStretchedSlots;
    long long pixelLimit = kStretchedPixels;
    std::vector<Stretched> slots;
    std::vector<int> index;     // slot numbers, -1 for an empty place
    std::vector<int> freeSlots;
    int used = 0;
    int made = 0;
    long long pixels = 0;
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> scratch;  // the mirrored source while one is made
};

StretchedPictures gStretched;

Uint8 ToByte(float v) { return Uint8(std::lround(Clamp(v, 0, 1) * 255.0f)); }

SDL_FPoint ToPixels(Vec2 canvas) {
    float s = gView.w / Camera::canvasWidth;
    return {gView.x + canvas.x * s, gView.y + canvas.y * (gView.h / Camera::canvasHeight)};
}

void DrawRecordedNow();

// A draw recorded and not run yet uses one of these pictures (or, when
// `content` is given, any picture of those pixels).
bool Pending(const void* a, const void* b = nullptr, std::uint64_t content = 0);

// Runs the recorded draws first when one of them uses the picture about to
// change or go: the frame may then still be drawn in part.
void DrawBefore(const void* a, const void* b = nullptr, std::uint64_t content = 0) {
    if (Pending(a, b, content)) DrawRecordedNow();
}

void FreeMirror(Texture* tex) {
    if (tex->nativeMirror) DrawBefore(tex->nativeMirror);
    if (tex->nativeMirror && gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->nativeMirror));
    tex->nativeMirror = nullptr;
    tex->mirrorVersion = 0;
}

// RGBA pictures on the software renderer are streaming ones, whose pixels
// can be read in place for our own blend; elsewhere that would keep a second
// copy of every picture.
int RgbaAccess() { return gStretched.enabled ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC; }

// Fills a texture of `format` with RGBA pixels.
void UpdateFromRgba(SDL_Texture* t, Uint32 format, const std::uint8_t* rgba, int w, int h) {
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba, w * 4);
        return;
    }
    gConverted.resize(std::size_t(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, format, gConverted.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, gConverted.data(), w * 4);
}

// A texture of these RGBA pixels, smoothed as `like` is (when given).
SDL_Texture* RgbaCopyLike(SDL_Texture* like, const std::uint8_t* rgba, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGBA32, RgbaAccess(), w, h);
    if (!t) return nullptr;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    if (like) SDL_GetTextureScaleMode(like, &scale);
    SDL_SetTextureScaleMode(t, scale);
    SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    return t;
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
    SDL_Texture* m = RgbaCopyLike(native, mirrored.data(), img.width, img.height);
    if (!m) return nullptr;
    tex->nativeMirror = m;
    tex->mirrorVersion = tex->version();
    return m;
}

void FreeBlendable(Texture* tex) {
    if (tex->nativeBlendable) DrawBefore(tex->nativeBlendable);
    if (tex->nativeBlendable && gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->nativeBlendable));
    tex->nativeBlendable = nullptr;
    tex->blendableVersion = 0;
}

// The copy a blended upright draw uses: the upload itself, unless that is an
// opaque picture in the output's format, whose blended copy the software
// renderer makes differently from an RGBA picture's (its triangles do not);
// then an RGBA copy, made once per version.
SDL_Texture* BlendableOf(Texture* tex, SDL_Texture* native) {
    if (!tex || !tex->nativeOpaque || gOpaqueFormat == SDL_PIXELFORMAT_RGBA32) return native;
    if (tex->nativeBlendable && tex->blendableVersion == tex->version())
        return static_cast<SDL_Texture*>(tex->nativeBlendable);
    FreeBlendable(tex);
    const Image& img = tex->image();
    SDL_Texture* b = RgbaCopyLike(native, img.rgba.data(), img.width, img.height);
    if (!b) return nullptr;
    SDL_SetTextureBlendMode(b, SDL_BLENDMODE_BLEND);
    ++gUploads;
    tex->nativeBlendable = b;
    tex->blendableVersion = tex->version();
    return b;
}

std::size_t HomeOf(std::uint64_t content, bool mirrored, SDL_Rect src, int w, int h) {
    std::uint64_t k = content * 0x9E3779B97F4A7C15ull;
    for (std::uint64_t v : {std::uint64_t(mirrored), std::uint64_t(std::uint32_t(src.x)) << 32 | std::uint32_t(src.y),
                            std::uint64_t(std::uint32_t(src.w)) << 32 | std::uint32_t(src.h),
                            std::uint64_t(std::uint32_t(w)) << 32 | std::uint32_t(h)})
        k = (k ^ v) * 0xBF58476D1CE4E5B9ull;
    return std::size_t(k ^ (k >> 31)) & (gStretched.index.size() - 1);
}

std::size_t HomeOf(const Stretched& e) { return HomeOf(e.content, e.mirrored, e.src, e.w, e.h); }

void MakeStretchedStore() {
    auto& st = gStretched;
    if (!st.slots.empty()) return;
    st.slots.assign(std::size_t(st.slotLimit), Stretched{});
    std::size_t places = 1;
    while (places < 2 * std::size_t(st.slotLimit)) places *= 2;
    st.index.assign(places, -1);
    st.freeSlots.clear();
    for (int i = st.slotLimit - 1; i >= 0; --i) st.freeSlots.push_back(i);
    st.used = st.made = 0;
    st.pixels = 0;
}

// Takes the entry out of the index (shifting back the ones probed past it)
// and frees its picture and slot.
void FreeStretched(int slot) {
    auto& st = gStretched;
    Stretched& e = st.slots[std::size_t(slot)];
    if (e.content == 0) return;
    const std::size_t mask = st.index.size() - 1;
    std::size_t i = HomeOf(e);
    while (st.index[i] != slot) i = (i + 1) & mask;
    st.index[i] = -1;
    for (std::size_t j = (i + 1) & mask; st.index[j] != -1; j = (j + 1) & mask) {
        const std::size_t home = HomeOf(st.slots[std::size_t(st.index[j])]);
        // The entry at j may move to the hole at i when its home is not in (i, j].
        const bool between = i < j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            st.index[i] = st.index[j];
            st.index[j] = -1;
            i = j;
        }
    }
    if (e.texture) {
        // Another kept picture of the same pixels (another region, the
        // mirror image) may be made at its address, and its draw would then
        // match the last frame's draw of this one.
        for (Command& c : gFrame.previous)
            if (c.native == e.texture) c.native = nullptr;
        if (gRenderer) SDL_DestroyTexture(e.texture);
        st.pixels -= (long long)e.w * e.h;
        --st.made;
    }
    e = Stretched{};
    --st.used;
    st.freeSlots.push_back(slot);
}

void FreeAllStretched() {
    auto& st = gStretched;
    for (Stretched& e : st.slots)
        if (e.texture && gRenderer) SDL_DestroyTexture(e.texture);
    st.slots.clear();
    st.index.clear();
    st.freeSlots.clear();
    st.used = st.made = 0;
    st.pixels = 0;
}

// The entry used longest ago, not by a draw of this frame (only one with a
// picture: `withPicture`); -1 when there is none.
int OldestStretched(bool withPicture) {
    int oldest = -1;
    for (int i = 0; i < int(gStretched.slots.size()); ++i) {
        const Stretched& e = gStretched.slots[std::size_t(i)];
        if (e.content == 0 || e.lastFrame >= gStretched.frame || (withPicture && !e.texture)) continue;
        if (oldest < 0 || e.lastFrame < gStretched.slots[std::size_t(oldest)].lastFrame) oldest = i;
    }
    return oldest;
}

// Stretches the source region of the picture (mirrored: its mirror image) to
// w x h as the software renderer's scaled copy does, into a new texture.
SDL_Texture* MakeStretched(const Texture* tex, bool mirrored, SDL_Rect src, int w, int h, SDL_ScaleMode scale) {
    const Image& img = tex->image();
    const std::uint8_t* pixels = img.rgba.data();
    if (mirrored) {
        gStretched.scratch.resize(img.rgba.size());
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                std::memcpy(&gStretched.scratch[(std::size_t(y) * img.width + (img.width - 1 - x)) * 4],
                            &img.rgba[(std::size_t(y) * img.width + x) * 4], 4);
        pixels = gStretched.scratch.data();
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), img.width, img.height,
                                                           32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* out = nullptr;
    const bool stretched = from && to &&
                           (scale == SDL_ScaleModeNearest ? SDL_SoftStretch(from, &src, to, nullptr)
                                                          : SDL_SoftStretchLinear(from, &src, to, nullptr)) == 0;
    if (stretched && to->pitch == w * 4) out = RgbaCopyLike(nullptr, static_cast<const std::uint8_t*>(to->pixels), w, h);
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return out;
}

// The kept picture for this draw, or null when the renderer should stretch
// it itself (first sight of the size, or no room).
SDL_Texture* StretchedOf(const Texture* tex, SDL_Texture* native, bool mirrored, SDL_Rect src, int w, int h) {
    auto& st = gStretched;
    MakeStretchedStore();
    const std::uint64_t content = tex->contentId();
    const std::size_t mask = st.index.size() - 1;
    std::size_t i = HomeOf(content, mirrored, src, w, h);
    for (; st.index[i] != -1; i = (i + 1) & mask) {
        Stretched& e = st.slots[std::size_t(st.index[i])];
        if (e.content != content || e.mirrored != mirrored || e.w != w || e.h != h || !(e.src == src)) continue;
        e.lastFrame = st.frame;
        if (e.texture) return e.texture;
        // Seen before: worth making now.
        const long long size = (long long)w * h;
        if (size > st.pixelLimit) return nullptr;
        while (st.pixels + size > st.pixelLimit) {
            const int oldest = OldestStretched(true);
            if (oldest < 0) return nullptr;
            FreeStretched(oldest);
        }
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        SDL_GetTextureScaleMode(native, &scale);
        // Freeing may have moved the entry in the index, never in its slot.
        e.texture = MakeStretched(tex, mirrored, src, w, h, scale);
        if (e.texture) {
            st.pixels += size;
            ++st.made;
            ++gUploads;
        }
        return e.texture;
    }
    // First sight: remembered, in a free slot or the one used longest ago.
    if (st.freeSlots.empty()) {
        const int oldest = OldestStretched(false);
        if (oldest < 0) return nullptr;
        FreeStretched(oldest);
        // The freed entry's place may have been on this probe's way.
        for (i = HomeOf(content, mirrored, src, w, h); st.index[i] != -1; i = (i + 1) & mask) {}
    }
    const int slot = st.freeSlots.back();
    st.freeSlots.pop_back();
    st.slots[std::size_t(slot)] = {content, mirrored, src, w, h, nullptr, st.frame};
    st.index[i] = slot;
    ++st.used;
    return nullptr;
}

void SetClipNow(const Command& c) {
    if (gFrame.clipKnown && gFrame.clipSet == c.clipped && (!c.clipped || gFrame.clipNow == c.clip)) return;
    SDL_RenderSetClipRect(gRenderer, c.clipped ? &c.clip : nullptr);
    gFrame.clipKnown = true;
    gFrame.clipSet = c.clipped;
    gFrame.clipNow = c.clip;
}

long long Area(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? (long long)r.w * r.h : 0; }

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{x0, y0, 0, 0};
}

// Draws a copy with our own blend when it is one the renderer would blend
// the same way; false leaves it to the renderer.
bool OwnCopy(const Command& c) {
    if (!gOwnBlend.enabled || !gOwnBlend.matches || gOwnBlend.intoCache || !gOwnBlend.output) return false;
    if (c.blend != SDL_BLENDMODE_BLEND || c.flip != SDL_FLIP_NONE) return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(c.native, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    const SDL_Rect& src = c.src;
    if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    // The renderer's own rounding of the place, and its test for a plain copy.
    SDL_Rect dst{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)};
    if (dst.w != src.w || dst.h != src.h) return false;
    SDL_Surface* out = gOwnBlend.output();
    if (!out || out->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(out)) return false;
    const SDL_Rect whole{0, 0, out->w, out->h};
    const SDL_Rect clip = c.clipped ? Intersection(c.clip, whole) : whole;
    // Clipped as the renderer's blit clips.
    int sx = src.x, sy = src.y, w = src.w, h = src.h;
    if (int d = clip.x - dst.x; d > 0) {
        w -= d;
        dst.x += d;
        sx += d;
    }
    if (int d = dst.x + w - clip.x - clip.w; d > 0) w -= d;
    if (int d = clip.y - dst.y; d > 0) {
        h -= d;
        dst.y += d;
        sy += d;
    }
    if (int d = dst.y + h - clip.y - clip.h; d > 0) h -= d;
    if (w <= 0 || h <= 0) return true;
    // What the renderer has queued lands first.
    SDL_RenderFlush(gRenderer);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(c.native, nullptr, &pixels, &pitch) != 0) return false;
    Blend::OverXrgb(static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(sy) * pitch + sx * 4, pitch,
                    static_cast<std::uint8_t*>(out->pixels) + std::ptrdiff_t(dst.y) * out->pitch + dst.x * 4, out->pitch,
                    w, h, {c.color.r, c.color.g, c.color.b, c.color.a});
    SDL_UnlockTexture(c.native);
    ++gOwnBlend.draws;
    return true;
}

void Run(const Command& c) {
    SetClipNow(c);
    switch (c.kind) {
    case Command::Clear:
        SDL_SetRenderDrawColor(gRenderer, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderClear(gRenderer);
        break;
    case Command::Fill:
        SDL_SetRenderDrawBlendMode(gRenderer, c.blend);
        SDL_SetRenderDrawColor(gRenderer, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(gRenderer, &c.dst);
        break;
    case Command::Copy:
        if (OwnCopy(c)) break;
        SDL_SetTextureColorMod(c.native, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.native, c.color.a);
        SDL_SetTextureBlendMode(c.native, c.blend);
        // The plain copy unless flipped: the software renderer's copy with a
        // flip goes through a temporary picture for every draw.
        if (c.flip == SDL_FLIP_NONE) SDL_RenderCopyF(gRenderer, c.native, &c.src, &c.dst);
        else SDL_RenderCopyExF(gRenderer, c.native, &c.src, &c.dst, 0, nullptr, SDL_RendererFlip(c.flip));
        break;
    case Command::Geometry: {
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(gRenderer, c.blend);
        if (c.native) SDL_SetTextureBlendMode(c.native, c.blend);
        SDL_RenderGeometry(gRenderer, c.native, c.verts, 4, indices, 6);
        break;
    }
    }
}

void RunRange(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) Run(gFrame.list[i]);
}

// Runs what the frame recorded so far, before something it uses changes (a
// picture re-uploaded or freed mid-frame).
void DrawRecordedNow() {
    if (!gFrame.recording || gFrame.drawn == gFrame.list.size()) return;
    if (gFrame.dry) {
        gFrame.drawn = gFrame.list.size();
        return;
    }
    RunRange(gFrame.drawn, gFrame.list.size());
    gFrame.drawn = gFrame.list.size();
    gFrame.drawnEarly = true;
}

bool Pending(const void* a, const void* b, std::uint64_t content) {
    if (!gFrame.recording) return false;
    for (std::size_t i = gFrame.drawn; i < gFrame.list.size(); ++i) {
        const Command& c = gFrame.list[i];
        if (c.native && (c.native == a || c.native == b)) return true;
        if (content && c.content == content) return true;
    }
    return false;
}

void Record(Command c) {
    c.clipped = gFrame.clipped;
    c.clip = gFrame.clip;
    if (!gFrame.recording) {
        // Outside a frame: drawn at once, over what the last frame left.
        gPartial.lastDrawn = false;
        gFrame.clipKnown = false;
        Run(c);
        gFrame.clipKnown = false;
        return;
    }
    gFrame.list.push_back(c);
}

// Roughly what a command costs to draw, in pixels of a plain copy: blending
// reads the output too, flips and triangles go the slow way.
double Cost(const Command& c, int outW, int outH) {
    double w = 0, h = 0;
    switch (c.kind) {
    case Command::Clear:
        return 0.5 * outW * outH;
    case Command::Fill:
    case Command::Copy:
        w = c.dst.w;
        h = c.dst.h;
        break;
    case Command::Geometry: {
        float x0 = c.verts[0].position.x, x1 = x0, y0 = c.verts[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : c.verts) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        w = x1 - x0;
        h = y1 - y0;
        break;
    }
    }
    if (c.clipped) {
        w = std::min(w, double(c.clip.w));
        h = std::min(h, double(c.clip.h));
    }
    w = std::clamp(w, 0.0, double(outW));
    h = std::clamp(h, 0.0, double(outH));
    double weight = c.blend == SDL_BLENDMODE_NONE ? 1.0 : 2.0;
    if (c.kind == Command::Geometry || c.flip != SDL_FLIP_NONE) weight *= 2;
    return weight * w * h;
}

// The frame cache is worth making when its commands cost this many copies of
// the whole output (drawing it costs about one).
constexpr double kCacheWorthOutputs = 2.0;

void FreeCacheTarget() {
    if (gCache.target && gRenderer) SDL_DestroyTexture(gCache.target);
    gCache.target = nullptr;
    gCache.valid = false;
    gCache.w = gCache.h = 0;
}

// Draws the first `k` commands of the frame into the cache; false when the
// renderer cannot (no render targets), leaving the output untouched.
bool Bake(std::size_t k) {
    if (gCache.unavailable) return false;
    if (!gCache.target || gCache.w != gOutputW || gCache.h != gOutputH) {
        FreeCacheTarget();
        gCache.target = SDL_CreateTexture(gRenderer, gCache.format, SDL_TEXTUREACCESS_TARGET, gOutputW, gOutputH);
        if (!gCache.target) {
            gCache.unavailable = true;
            return false;
        }
        gCache.w = gOutputW;
        gCache.h = gOutputH;
    }
    if (SDL_SetRenderTarget(gRenderer, gCache.target) != 0) {
        FreeCacheTarget();
        gCache.unavailable = true;
        return false;
    }
    // A new target starts without a viewport or clip of its own.
    SDL_RenderSetViewport(gRenderer, nullptr);
    gFrame.clipKnown = false;
    gOwnBlend.intoCache = true;
    RunRange(0, k);
    gOwnBlend.intoCache = false;
    SDL_SetRenderTarget(gRenderer, nullptr);
    SDL_RenderSetViewport(gRenderer, nullptr);
    gFrame.clipKnown = false;
    gCache.valid = true;
    gCache.commands = k;
    ++gCache.bakes;
    return true;
}

void DrawCache() {
    Command c;
    c.kind = Command::Copy;
    c.native = gCache.target;
    c.blend = SDL_BLENDMODE_NONE;
    c.color = {255, 255, 255, 255};
    c.src = {0, 0, gCache.w, gCache.h};
    c.dst = {0, 0, float(gCache.w), float(gCache.h)};
    Run(c);
    ++gCache.uses;
}

// --- Partial redraw ---

// Where a draw may touch, in output pixels: its rectangle or its corners'
// box, a pixel wider all round (the renderer rounds its own way), cut by the
// draw's clip and the output.
SDL_Rect BoxOf(const Command& c) {
    const SDL_Rect output{0, 0, gOutputW, gOutputH};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    switch (c.kind) {
    case Command::Clear:
        return output;  // the clear ignores the clip
    case Command::Fill:
    case Command::Copy:
        x0 = c.dst.x;
        y0 = c.dst.y;
        x1 = c.dst.x + c.dst.w;
        y1 = c.dst.y + c.dst.h;
        break;
    case Command::Geometry:
        x0 = x1 = c.verts[0].position.x;
        y0 = y1 = c.verts[0].position.y;
        for (const SDL_Vertex& v : c.verts) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        break;
    }
    const float limit = 1e6f;
    x0 = std::clamp(x0, -limit, limit);
    y0 = std::clamp(y0, -limit, limit);
    x1 = std::clamp(x1, -limit, limit);
    y1 = std::clamp(y1, -limit, limit);
    SDL_Rect box{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, 0, 0};
    box.w = int(std::ceil(x1)) + 1 - box.x;
    box.h = int(std::ceil(y1)) + 1 - box.y;
    box = Intersection(box, output);
    return c.clipped ? Intersection(box, c.clip) : box;
}

// A clip cuts this draw exactly: a fill, or a copy at its own size.
bool CutsExactly(const Command& c) {
    switch (c.kind) {
    case Command::Clear:
    case Command::Fill:
        return true;
    case Command::Copy:
        return c.flip == SDL_FLIP_NONE && c.dst.w == float(c.src.w) && c.dst.h == float(c.src.h);
    case Command::Geometry:
        return false;
    }
    return false;
}

// The frame's first draw sets every pixel of the output whatever was there.
bool CoversOutput(const Command& c) {
    if (c.kind == Command::Clear) return true;
    if (c.kind == Command::Geometry || c.blend != SDL_BLENDMODE_NONE) return false;
    const SDL_Rect output{0, 0, gOutputW, gOutputH};
    if (c.clipped && !Holds(c.clip, output)) return false;
    return c.dst.x <= 0 && c.dst.y <= 0 && c.dst.x + c.dst.w >= float(gOutputW) &&
           c.dst.y + c.dst.h >= float(gOutputH) && (c.kind == Command::Fill || CutsExactly(c));
}

// Room for n, with more to spare, so a frame a little busier than any before
// does not allocate.
template <class V>
void Room(V& v, std::size_t n) {
    if (v.capacity() < n) v.reserve(std::max<std::size_t>(2 * n, 64));
}

// Matches this frame's draws against the last frame's, in order: a draw is
// matched to a later one of the other list only a few places on, which holds
// a draw added, removed or moved in the order. Unmatched draws are changes.
void MatchDraws(const std::vector<Command>& previous, const std::vector<Command>& list) {
    constexpr std::size_t kLookAhead = 8;
    Room(gPartial.previousMatched, previous.size());
    Room(gPartial.matched, list.size());
    gPartial.previousMatched.assign(previous.size(), 0);
    gPartial.matched.assign(list.size(), 0);
    std::size_t i = 0, j = 0;
    while (i < previous.size() && j < list.size()) {
        if (Same(previous[i], list[j])) {
            gPartial.previousMatched[i++] = 1;
            gPartial.matched[j++] = 1;
            continue;
        }
        std::size_t skipPrevious = 0, skipList = 0;
        for (std::size_t d = 1; d <= kLookAhead && i + d < previous.size(); ++d)
            if (Same(previous[i + d], list[j])) {
                skipPrevious = d;
                break;
            }
        for (std::size_t d = 1; d <= kLookAhead && j + d < list.size(); ++d)
            if (Same(previous[i], list[j + d])) {
                skipList = d;
                break;
            }
        if (skipPrevious && (!skipList || skipPrevious <= skipList)) i += skipPrevious;
        else if (skipList) j += skipList;
        else ++i, ++j;
    }
}

// Merges rectangles while the merged one costs little more than the two.
void MergeRects(std::vector<SDL_Rect>& rects) {
    // About what a rectangle's own draws cost beyond their pixels.
    constexpr long long kSlack = 96 * 96;
    constexpr std::size_t kMostRects = 12;
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t a = 0; a < rects.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const SDL_Rect u = Union(rects[a], rects[b]);
                const long long apart = Area(rects[a]) + Area(rects[b]) - Area(Intersection(rects[a], rects[b]));
                if (Area(u) <= apart + kSlack) {
                    rects[a] = u;
                    rects.erase(rects.begin() + std::ptrdiff_t(b));
                    merged = true;
                    break;
                }
            }
    }
    while (rects.size() > kMostRects) {
        std::size_t bestA = 0, bestB = 1;
        long long best = -1;
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const long long more = Area(Union(rects[a], rects[b])) - Area(rects[a]) - Area(rects[b]);
                if (best < 0 || more < best) {
                    best = more;
                    bestA = a;
                    bestB = b;
                }
            }
        rects[bestA] = Union(rects[bestA], rects[bestB]);
        rects.erase(rects.begin() + std::ptrdiff_t(bestB));
    }
}

// The rectangles to redraw, in gPartial.rects; false when the frame is
// better drawn whole.
bool ChangedRects(const std::vector<Command>& previous, const std::vector<Command>& list) {
    auto& p = gPartial;
    MatchDraws(previous, list);
    Room(p.boxes, list.size());
    Room(p.rects, previous.size() + list.size());
    p.boxes.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) p.boxes[k] = BoxOf(list[k]);
    p.rects.clear();
    for (std::size_t k = 0; k < previous.size(); ++k)
        if (!p.previousMatched[k]) {
            const SDL_Rect box = BoxOf(previous[k]);
            if (Area(box) > 0) p.rects.push_back(box);
        }
    for (std::size_t k = 0; k < list.size(); ++k)
        if (!p.matched[k] && Area(p.boxes[k]) > 0) p.rects.push_back(p.boxes[k]);
    MergeRects(p.rects);
    // A rectangle holds every inexact draw it touches whole; growing one may
    // make it touch more, or meet another rectangle.
    const long long most = (long long)gOutputW * gOutputH * 3 / 5;
    for (int round = 0;; ++round) {
        bool grew = false;
        for (SDL_Rect& r : p.rects)
            for (std::size_t k = 0; k < list.size(); ++k) {
                const SDL_Rect& box = p.boxes[k];
                if (CutsExactly(list[k]) || Area(box) == 0 || !Overlap(box, r) || Holds(r, box)) continue;
                r = Union(r, box);
                grew = true;
            }
        if (!grew) break;
        if (round == 8) return false;
        MergeRects(p.rects);
    }
    long long pixels = 0;
    for (const SDL_Rect& r : p.rects) pixels += Area(r);
    p.lastPixels = pixels;
    return pixels <= most;
}

// Redraws gPartial.rects: in each, every draw that touches it, clipped to it.
void DrawRects(const std::vector<Command>& list) {
    for (const SDL_Rect& r : gPartial.rects)
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (!Overlap(gPartial.boxes[k], r)) continue;
            Command c = list[k];
            if (c.kind == Command::Clear) {
                // The same colour unblended: a clear would ignore the clip.
                c.kind = Command::Fill;
                c.blend = SDL_BLENDMODE_NONE;
                c.dst = {float(r.x), float(r.y), float(r.w), float(r.h)};
            }
            const SDL_Rect clip = c.clipped ? Intersection(c.clip, r) : r;
            if (Area(clip) == 0) continue;
            c.clipped = true;
            c.clip = clip;
            Run(c);
        }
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
    Command cmd;
    cmd.color = c;
    cmd.dst = dst;
    if (!native) {
        cmd.kind = Command::Fill;
        cmd.blend = SDL_BLENDMODE_BLEND;
        Record(cmd);
        return true;
    }
    int flip = SDL_FLIP_NONE;
    if (tl.x > tr.x) flip |= SDL_FLIP_HORIZONTAL;
    if (tl.y > bl.y) flip |= SDL_FLIP_VERTICAL;
    SDL_Rect src{int(std::lround(srcPx.x)), int(std::lround(srcPx.y)), int(std::lround(srcPx.width)),
                 int(std::lround(srcPx.height))};
    bool mirrored = false;
    if (flip == SDL_FLIP_HORIZONTAL && tex) {
        if (SDL_Texture* m = MirrorOf(tex, native)) {
            native = m;
            src.x = tex->width() - (src.x + src.w);
            flip = SDL_FLIP_NONE;
            mirrored = true;
        }
    }
    const bool blended = !(opaque && c.a == 255);
    if (blended && !mirrored) {
        native = BlendableOf(tex, native);
        if (!native) return true;
    }
    // A dry frame is not a sight of a size: keeping one waits for real frames.
    if (gStretched.enabled && tex && flip == SDL_FLIP_NONE && !gFrame.dry) {
        // The whole numbers the software renderer draws at.
        const SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
        SDL_Rect room{0, 0, gOutputW, gOutputH};
        if (gFrame.clipped) SDL_IntersectRect(&room, &gFrame.clip, &room);
        SDL_Rect inside{};
        // A draw the clip leaves whole; or one past the output's edge, which
        // the renderer stretches whole into a picture of its own and copies
        // cut, as a kept picture is. A draw only the clip cuts is stretched
        // from its visible part, differently.
        const bool pastEdge = at.x < 0 || at.y < 0 || at.x + at.w > gOutputW || at.y + at.h > gOutputH;
        if ((at.w != src.w || at.h != src.h) && at.w > 0 && at.h > 0 && SDL_IntersectRect(&at, &room, &inside) &&
            (inside == at || pastEdge)) {
            if (SDL_Texture* kept = StretchedOf(tex, native, mirrored, src, at.w, at.h)) {
                native = kept;
                src = {0, 0, at.w, at.h};
                cmd.dst = {float(at.x), float(at.y), float(at.w), float(at.h)};
            }
        }
    }
    cmd.kind = Command::Copy;
    cmd.native = native;
    cmd.content = tex ? tex->contentId() : 0;
    cmd.src = src;
    cmd.flip = flip;
    cmd.blend = blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    Record(cmd);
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
    // The frame may already hold draws of the old pixels.
    if (native) DrawBefore(native, tex->nativeBlendable);
    FreeBlendable(tex);
    // An opaque picture (the street) is drawn without blending at full
    // alpha: the same pixels, at a fraction of the cost; and in the output's
    // format, a plain copy then.
    bool opaque = true;
    for (std::size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    const Uint32 format = opaque ? gOpaqueFormat : Uint32(SDL_PIXELFORMAT_RGBA32);
    if (native) {
        int w = 0, h = 0;
        Uint32 was = 0;
        SDL_QueryTexture(native, &was, nullptr, &w, &h);
        if (w != img.width || h != img.height || was != format) {
            SDL_DestroyTexture(native);
            native = nullptr;
        }
    }
    if (!native) {
        native = SDL_CreateTexture(gRenderer, format,
                                   format == SDL_PIXELFORMAT_RGBA32 ? RgbaAccess() : SDL_TEXTUREACCESS_STATIC, img.width,
                                   img.height);
        if (!native) {
            tex->native = nullptr;
            gUploaded.erase(tex);
            return nullptr;
        }
        SDL_SetTextureScaleMode(native, SDL_ScaleModeLinear);
    }
    tex->nativeOpaque = opaque;
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    UpdateFromRgba(native, format, img.rgba.data(), img.width, img.height);
    ++gUploads;
    tex->native = native;
    tex->nativeVersion = tex->version();
    gUploaded.insert(tex);
    return native;
}

int RenderDevice::UploadCount() { return gUploads; }

void RenderDevice::ReleaseTexture(Texture* tex) {
    if (!tex || !tex->native) return;
    DrawBefore(tex->native, tex->nativeMirror, tex->contentId());
    DrawBefore(tex->nativeBlendable);
    if (gStretched.used > 0)
        for (int i = 0; i < int(gStretched.slots.size()); ++i)
            if (gStretched.slots[std::size_t(i)].content == tex->contentId()) FreeStretched(i);
    FreeMirror(tex);
    FreeBlendable(tex);
    if (gUploaded.erase(tex) && gRenderer) SDL_DestroyTexture(static_cast<SDL_Texture*>(tex->native));
    tex->native = nullptr;
    tex->nativeVersion = 0;
}

void RenderDevice::ReleaseAll() {
    DrawRecordedNow();
    FreeCacheTarget();
    FreeAllStretched();
    for (Texture* tex : gUploaded) {
        FreeMirror(tex);
        FreeBlendable(tex);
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
    Command cmd;
    cmd.kind = Command::Geometry;
    cmd.blend = SDL_BLENDMODE_BLEND;
    cmd.native = native;
    cmd.content = tex ? tex->contentId() : 0;
    cmd.color = c;
    for (int i = 0; i < 4; ++i) cmd.verts[i] = {ToPixels(corners[i]), c, uv[i]};
    Record(cmd);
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
    if (gClipEmpty) return;
    gFrame.clipped = true;
    gFrame.clip = clip;
}

// --- Frames ---

void RenderDevice::BeginFrame() {
    ++gStretched.frame;
    gFrame.recording = true;
    gFrame.drawnEarly = false;
    gFrame.drawn = 0;
    gFrame.clipKnown = false;
    gFrame.clipped = false;
    gFrame.list.clear();
}

void RenderDevice::BeginDryFrame() {
    // Not a frame of the kept pictures' ages either (it keeps none).
    gFrame.recording = true;
    gFrame.dry = true;
    gFrame.drawn = 0;
    gFrame.clipped = false;
    gFrame.list.clear();
}

void RenderDevice::EndDryFrame() {
    if (!gFrame.dry) return;
    gFrame.recording = false;
    gFrame.dry = false;
    gFrame.drawn = 0;
    gFrame.clipped = false;
    gFrame.list.clear();
}

void RenderDevice::ClearOutput(SDL_Color color) {
    Command c;
    c.kind = Command::Clear;
    c.color = color;
    gFrame.clipped = false;
    Record(c);
}

void RenderDevice::FillView(SDL_Color color) {
    Command c;
    c.kind = Command::Fill;
    c.color = color;
    c.dst = {float(gView.x), float(gView.y), float(gView.w), float(gView.h)};
    gFrame.clipped = false;
    Record(c);
}

void RenderDevice::EndFrame() {
    if (!gFrame.recording) return;
    gFrame.recording = false;
    auto& list = gFrame.list;
    auto& previous = gFrame.previous;
    // How many of this frame's first commands are last frame's.
    std::size_t common = 0;
    while (common < list.size() && common < previous.size() && Same(list[common], previous[common])) ++common;
    const std::size_t before = gFrame.previousCommon;
    gFrame.previousCommon = common;
    const bool partial = !gFrame.drawnEarly && gPartial.enabled && gPartial.outputKeeps && gPartial.lastDrawn &&
                         gPartial.w == gOutputW && gPartial.h == gOutputH && !list.empty() &&
                         CoversOutput(list.front()) && ChangedRects(previous, list);
    if (partial) {
        // Nothing of the frame cache: the output already holds the frame's settled part.
        gCache.valid = false;
        DrawRects(list);
        ++gPartial.partialFrames;
    } else if (gFrame.drawnEarly || !gCache.enabled) {
        gCache.valid = false;
        gFrame.previousCommon = 0;
        RunRange(gFrame.drawn, list.size());
    } else if (gCache.valid && common >= gCache.commands && gCache.w == gOutputW && gCache.h == gOutputH) {
        // More of the frame has settled since the cache was made (a menu's
        // opening animation ended): worth making it again when the newly
        // settled draws cost half an output or more.
        const std::size_t k = std::min(common, before);
        double more = 0;
        for (std::size_t i = gCache.commands; i < k; ++i) more += Cost(list[i], gOutputW, gOutputH);
        if (k > gCache.commands && more >= 0.5 * double(gOutputW) * double(gOutputH) && Bake(k)) {
            DrawCache();
            RunRange(k, list.size());
        } else {
            DrawCache();
            RunRange(gCache.commands, list.size());
        }
    } else {
        gCache.valid = false;
        // The same for two frames running: this one, the last and the one before.
        const std::size_t k = std::min(common, before);
        double cost = 0;
        for (std::size_t i = 0; i < k; ++i) cost += Cost(list[i], gOutputW, gOutputH);
        if (k > 0 && cost >= kCacheWorthOutputs * double(gOutputW) * double(gOutputH) && Bake(k)) {
            DrawCache();
            RunRange(k, list.size());
        } else {
            RunRange(0, list.size());
        }
    }
    if (!partial) {
        ++gPartial.wholeFrames;
        gPartial.lastPixels = (long long)gOutputW * gOutputH;
    }
    gFrame.drawn = list.size();
    gPartial.lastDrawn = true;
    gPartial.w = gOutputW;
    gPartial.h = gOutputH;
    std::swap(list, previous);
    list.clear();
}

void RenderDevice::InvalidateFrameCache() {
    gPartial.lastDrawn = false;
    gCache.valid = false;
    gFrame.previous.clear();
    gFrame.previousCommon = 0;
}

RenderDevice::KeptPictures RenderDevice::GetKeptPictures() {
    return {gStretched.used, gStretched.made, gStretched.pixels};
}

void RenderDevice::SetKeptPictureLimits(int entries, long long pixels) {
    FreeAllStretched();
    gStretched.slotLimit = entries > 0 ? entries : kStretchedSlots;
    gStretched.pixelLimit = pixels > 0 ? pixels : kStretchedPixels;
}

void RenderDevice::SetSoftwareStretching(bool software) {
    FreeAllStretched();
    gStretched.enabled = software;
    const Uint32 format = gCache.format;
    const bool eightBitChannels = !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_BYTESPERPIXEL(format) == 4 &&
                                  SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
                                  SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
    gOpaqueFormat = software && eightBitChannels ? format : Uint32(SDL_PIXELFORMAT_RGBA32);
}

void RenderDevice::SetFrameCacheTarget(bool available, Uint32 format) {
    FreeCacheTarget();
    InvalidateFrameCache();
    gCache.format = format;
    gCache.unavailable = !available;
}

Uint32 RenderDevice::OutputFormat() { return gCache.format; }

namespace {

// Blends a picture of every source value and alpha over a spread of
// backgrounds with the software renderer and with ours, untinted and with
// several tints: the same pixels, or our blend is not used.
bool OwnBlendMatchesTheRenderers() {
    constexpr int kSize = 256;
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = theirs ? SDL_CreateSoftwareRenderer(theirs) : nullptr;
    SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSize, kSize) : nullptr;
    std::vector<std::uint8_t> src(std::size_t(kSize) * kSize * 4);
    std::vector<std::uint32_t> background(std::size_t(kSize) * kSize), ours;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &src[(std::size_t(y) * kSize + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(255 - x);
            p[2] = std::uint8_t(x * 7 + y);
            p[3] = std::uint8_t(y);
            background[std::size_t(y) * kSize + x] =
                0xff000000u | (Uint32((x * 13 + y * 5) & 255) << 16) | (Uint32((x * 3 + 101) & 255) << 8) | Uint32(y ^ x);
        }
    bool same = t != nullptr;
    if (same) {
        SDL_UpdateTexture(t, nullptr, src.data(), kSize * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    const Blend::Tint tints[] = {{}, {255, 255, 255, 254}, {255, 255, 255, 128}, {255, 255, 255, 1},
                                 {0, 0, 0, 140}, {200, 90, 255, 255}, {255, 10, 128, 77}};
    for (const Blend::Tint& tint : tints) {
        if (!same) break;
        for (int y = 0; y < kSize; ++y)
            std::memcpy(static_cast<std::uint8_t*>(theirs->pixels) + std::ptrdiff_t(y) * theirs->pitch,
                        &background[std::size_t(y) * kSize], kSize * 4);
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderFlush(r);
        ours = background;
        Blend::OverXrgb(src.data(), kSize * 4, reinterpret_cast<std::uint8_t*>(ours.data()), kSize * 4, kSize, kSize,
                        tint);
        for (int y = 0; y < kSize && same; ++y)
            for (int x = 0; x < kSize && same; ++x) {
                const Uint32 a = static_cast<const Uint32*>(theirs->pixels)[std::size_t(y) * (theirs->pitch / 4) + x];
                same = (a & 0xffffff) == (ours[std::size_t(y) * kSize + x] & 0xffffff);
            }
    }
    if (t) SDL_DestroyTexture(t);
    if (r) SDL_DestroyRenderer(r);
    if (theirs) SDL_FreeSurface(theirs);
    return same;
}

}  // namespace

void RenderDevice::SetOwnBlendOutput(std::function<SDL_Surface*()> output) {
    gOwnBlend.output = std::move(output);
    if (!gOwnBlend.output) {
        gOwnBlend.matches = false;
        return;
    }
    // Checked once per process: the renderer's arithmetic is the library's.
    static const bool matches = OwnBlendMatchesTheRenderers();
    if (!matches) Log::Warning("The renderer blends differently from our own blend: it blends every picture itself");
    gOwnBlend.matches = matches;
}

void Graphics::SetOwnBlendEnabled(bool enabled) { gOwnBlend.enabled = enabled; }

long long Graphics::OwnBlendDraws() { return gOwnBlend.draws; }

void RenderDevice::SetOutputKeepsPixels(bool keeps) {
    gPartial.outputKeeps = keeps;
    gPartial.lastDrawn = false;
}

void Graphics::SetPartialRedrawEnabled(bool enabled) { gPartial.enabled = enabled; }

bool Graphics::PartialRedrawEnabled() { return gPartial.enabled; }

Graphics::PartialRedrawStats Graphics::GetPartialRedrawStats() {
    return {gPartial.partialFrames, gPartial.wholeFrames, gPartial.lastPixels};
}

void Graphics::SetFrameCacheEnabled(bool enabled) {
    gCache.enabled = enabled;
    if (!enabled) FreeCacheTarget();
    RenderDevice::InvalidateFrameCache();
}

bool Graphics::FrameCacheEnabled() { return gCache.enabled; }

Graphics::FrameCacheStats Graphics::GetFrameCacheStats() {
    return {gCache.valid ? int(gCache.commands) : 0, gCache.bakes, gCache.uses};
}

float Graphics::PixelsPerCanvasUnit() { return gView.w / Camera::canvasWidth; }
int Graphics::ViewPixelWidth() { return gView.w; }
int Graphics::ViewPixelHeight() { return gView.h; }

}  // namespace engine

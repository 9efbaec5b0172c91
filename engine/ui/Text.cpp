#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

int gRenderCount = 0;

// --- Fonts ---

// Owns every font it opened, and the font library when it started it: both
// are released with the cache at exit (after the last text was drawn).
struct FontCache {
    bool tried = false;
    bool ok = false;
    bool startedTtf = false;
    std::string regular, bold;
    std::map<std::pair<bool, int>, TTF_Font*> open;

    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache() {
        CloseAll();
        if (startedTtf && TTF_WasInit()) TTF_Quit();
    }
    void CloseAll() {
        for (auto& [key, font] : open) TTF_CloseFont(font);
        open.clear();
    }
};

FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

// Known homes of the DejaVu package across distributions; no shelling out.
const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
    "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts",
};

bool InitFonts() {
    FontCache& fc = Fonts();
    if (fc.tried) return fc.ok;
    fc.tried = true;
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("UI text: TTF_Init failed: ") + TTF_GetError());
            return false;
        }
        fc.startedTtf = true;
    }
    std::error_code ec;
    for (const char* dir : kFontDirs) {
        std::filesystem::path d(dir);
        if (fc.regular.empty() && std::filesystem::exists(d / "DejaVuSans.ttf", ec)) fc.regular = (d / "DejaVuSans.ttf").string();
        if (fc.bold.empty() && std::filesystem::exists(d / "DejaVuSans-Bold.ttf", ec)) fc.bold = (d / "DejaVuSans-Bold.ttf").string();
    }
    if (fc.regular.empty() && !fc.bold.empty()) fc.regular = fc.bold;
    if (fc.bold.empty()) fc.bold = fc.regular;
    if (fc.regular.empty()) {
        Log::Error("UI text: no DejaVuSans.ttf found (install the fonts-dejavu-core package); texts are not drawn");
        return false;
    }
    fc.ok = true;
    return true;
}

TTF_Font* GetFont(bool bold, int px) {
    if (!InitFonts()) return nullptr;
    FontCache& fc = Fonts();
    auto key = std::make_pair(bold, px);
    if (auto it = fc.open.find(key); it != fc.open.end()) return it->second;
    // Sizes come and go with window sizes and font-size tweens: keep it bounded.
    if (fc.open.size() > 48) fc.CloseAll();
    TTF_Font* f = TTF_OpenFont((bold ? fc.bold : fc.regular).c_str(), px);
    if (!f) {
        Log::Error(std::string("UI text: cannot open font: ") + TTF_GetError());
        return nullptr;
    }
    fc.open[key] = f;
    return f;
}

// --- Line breaking ---

int LineWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return w;
}

std::vector<std::string> SplitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Breaks a word wider than the line at code point boundaries.
void BreakLongWord(TTF_Font* font, const std::string& word, int maxPx, std::vector<std::string>& lines, std::string& current) {
    std::string piece;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t len = 1;
        unsigned char c = word[i];
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        std::string cp = word.substr(i, len);
        if (!piece.empty() && LineWidth(font, piece + cp) > maxPx) {
            lines.push_back(piece);
            piece.clear();
        }
        piece += cp;
        i += len;
    }
    current = piece;
}

std::vector<std::string> BreakLines(TTF_Font* font, const std::string& text, int wrapPx) {
    std::vector<std::string> lines;
    for (const std::string& para : SplitOn(text, '\n')) {
        if (wrapPx <= 0) {
            lines.push_back(para);
            continue;
        }
        std::string current;
        for (const std::string& word : SplitOn(para, ' ')) {
            if (word.empty()) continue;
            std::string candidate = current.empty() ? word : current + " " + word;
            if (LineWidth(font, candidate) <= wrapPx) {
                current = candidate;
                continue;
            }
            if (!current.empty()) lines.push_back(current);
            current.clear();
            if (LineWidth(font, word) <= wrapPx) current = word;
            else BreakLongWord(font, word, wrapPx, lines, current);
        }
        lines.push_back(current);
    }
    return lines;
}

float PixelScale() {
    float s = Graphics::PixelsPerCanvasUnit();
    // Before the renderer has a view (unit tests), draw as the default window would.
    return s > 0 ? s : 0.5f;
}

}  // namespace

Text::Text() {
    color = Color::Hex(0x1d2b4a);
    // Labels should not swallow swipes meant for the street.
    raycastTarget = false;
}

int Text::RenderCount() { return gRenderCount; }
bool Text::FontsAvailable() { return InitFonts(); }

void Text::EnsureRendered() {
    RectTransform* rt = rectTransform();
    const float scale = PixelScale();
    Key key;
    key.pixelSize = std::max(1, int(std::lround(fontSize * scale)));
    key.bold = bold;
    key.wrapPx = (wrap && rt) ? std::max(1, int(std::floor(rt->Size().x * scale))) : 0;
    key.lineSpacing = lineSpacing;
    key.align = int(AnchorX(alignment) * 2);
    // The text is compared, not copied: this runs for every label every frame.
    if (built_ && key == key_ && keyText_ == text) {
        BakeDecoration();
        return;
    }
    // The picture shown until now is kept among the last few; a text shown
    // again (a count going back and forth) takes its picture from there.
    Shown current;
    if (built_ && texture_)
        current = {key_, std::move(keyText_), std::move(texture_), std::move(decoration_), decorationKey_, margin_,
                   decorationBuilt_};
    key_ = key;
    keyText_ = text;
    built_ = true;
    decorationBuilt_ = false;
    pixelScale_ = scale;
    texture_.reset();
    decoration_.reset();
    margin_ = 0;
    for (Shown& s : shown_) {
        if (!s.texture || !(s.key == key) || s.text != text) continue;
        texture_ = std::move(s.texture);
        decoration_ = std::move(s.decoration);
        decorationKey_ = s.decorationKey;
        margin_ = s.margin;
        decorationBuilt_ = s.decorationBuilt;
        s = std::move(current);
        // Made again only if its colours or the scale changed since.
        BakeDecoration();
        return;
    }
    if (current.texture) {
        shown_[shownNext_] = std::move(current);
        shownNext_ = (shownNext_ + 1) % kShown;
    }
    if (text.empty()) return;
    TTF_Font* font = GetFont(bold, key.pixelSize);
    if (!font) return;

    ++gRenderCount;
    std::vector<std::string> lines = BreakLines(font, text, key.wrapPx);
    const int skip = std::max(1, int(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    const int fontH = TTF_FontHeight(font);
    int w = 1;
    for (auto& l : lines) w = std::max(w, LineWidth(font, l));
    const int h = std::max(1, int(lines.size() - 1) * skip + fontH);

    engine::Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    const float ax = AnchorX(alignment);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        if (lines[li].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[li].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Only the coverage is used: read as the alpha of each 32-bit pixel.
        if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) {
            SDL_Surface* raw = s;
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            if (!s) continue;
        }
        const Uint32 amask = s->format->Amask;
        const int ashift = s->format->Ashift;
        const int x0 = int(std::lround((w - s->w) * ax));
        const int y0 = int(li) * skip;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= h) continue;
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                              std::size_t(y) * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                std::uint8_t& a = img.Pixel(tx, ty)[3];
                a = std::max(a, std::uint8_t((row[x] & amask) >> ashift));
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    texture_ = Texture::FromImage(std::move(img), "text");
    BakeDecoration();
}

// The shadow, then the outline's eight copies, each the text's coverage in
// its colour, composited in that order as the frame would blend them; the
// text itself stays a white picture tinted as it is drawn, so its colour
// changes (blinks, fades) cost nothing.
void Text::BakeDecoration() {
    DecorationKey key;
    if (shadowColor.a > 0) {
        key.shadow = shadowColor;
        key.shadowPx = {std::round(shadowOffset.x * pixelScale_), std::round(-shadowOffset.y * pixelScale_)};
    }
    if (outlineColor.a > 0 && outlineWidth > 0) {
        key.outline = outlineColor;
        key.outlinePx = outlineWidth * pixelScale_;
    }
    if (decorationBuilt_ && key == decorationKey_) return;
    decorationBuilt_ = true;
    decorationKey_ = key;
    decoration_.reset();
    margin_ = 0;
    if (!texture_ || (key.shadow.a <= 0 && key.outline.a <= 0)) return;

    struct Layer {
        int dx, dy;
        Color color;
    };
    std::vector<Layer> layers;
    if (key.shadow.a > 0) layers.push_back({int(key.shadowPx.x), int(key.shadowPx.y), key.shadow});
    if (key.outline.a > 0) {
        const float d = key.outlinePx, k = key.outlinePx * 0.7071f;
        // Canvas y is up, picture rows go down.
        const Vec2 offsets[8] = {{d, 0}, {-d, 0}, {0, -d}, {0, d}, {k, -k}, {-k, -k}, {k, k}, {-k, k}};
        for (Vec2 o : offsets) layers.push_back({int(std::lround(o.x)), int(std::lround(o.y)), key.outline});
    }
    int margin = 0;
    for (const Layer& l : layers) margin = std::max({margin, std::abs(l.dx), std::abs(l.dy)});
    const Image& mask = texture_->image();
    const int w = mask.width + 2 * margin, h = mask.height + 2 * margin;
    // The covered pixels of the text, once for every layer: most are empty.
    struct Covered {
        int x, y;
        float m;
    };
    thread_local std::vector<Covered> covered;
    covered.clear();
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (const std::uint8_t m = mask.Pixel(x, y)[3]) covered.push_back({x, y, m / 255.0f});
    // Premultiplied while compositing; straight alpha in the picture.
    thread_local std::vector<float> acc;
    acc.assign(std::size_t(w) * h * 4, 0.0f);
    for (const Layer& l : layers) {
        const int ox = margin + l.dx, oy = margin + l.dy;
        for (const Covered& c : covered) {
            const float a = l.color.a * c.m;
            if (a <= 0) continue;
            float* p = &acc[(std::size_t(c.y + oy) * w + std::size_t(c.x + ox)) * 4];
            p[0] = l.color.r * a + p[0] * (1 - a);
            p[1] = l.color.g * a + p[1] * (1 - a);
            p[2] = l.color.b * a + p[2] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
    }
    // std::lround of a value in [0, 255]: in double, v + 0.5 is exact, so its
    // whole part is the same rounding, without the library call per channel.
    auto toByte = [](float v) { return std::uint8_t(double(Clamp(v, 0, 1) * 255.0f) + 0.5); };
    Image img(w, h);
    for (std::size_t i = 0; i < acc.size(); i += 4) {
        const float a = acc[i + 3];
        if (a <= 0) continue;
        for (int c = 0; c < 3; ++c) img.rgba[i + c] = toByte(acc[i + c] / a);
        img.rgba[i + 3] = toByte(a);
    }
    margin_ = margin;
    decoration_ = Texture::FromImage(std::move(img), "text decoration");
}

Vec2 Text::PreferredSize() {
    EnsureRendered();
    if (!texture_) return {0, 0};
    return {texture_->width() / pixelScale_, texture_->height() / pixelScale_};
}

void Text::BuildQuads(std::vector<UIQuad>& out) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    EnsureRendered();
    if (!texture_) return;
    const Rect r = rt->LocalRect();
    const float bw = texture_->width() / pixelScale_, bh = texture_->height() / pixelScale_;
    const float x0 = r.x + (r.width - bw) * AnchorX(alignment);
    const float top = r.y + r.height - (r.height - bh) * AnchorYDown(alignment);
    const Rect block = {x0, top - bh, bw, bh};
    const Rect src = {0, 0, float(texture_->width()), float(texture_->height())};
    const Color main = DrawColor();

    auto add = [&](Vec2 offset, Color tint) {
        UIQuad q;
        q.tex = texture_;
        q.src = src;
        q.tint = tint;
        rt->CanvasCorners({block.x + offset.x, block.y + offset.y, block.width, block.height}, q.corners);
        out.push_back(std::move(q));
    };
    if (decoration_) {
        const float m = margin_ / pixelScale_;
        UIQuad q;
        q.tex = decoration_;
        q.src = {0, 0, float(decoration_->width()), float(decoration_->height())};
        q.tint = {1, 1, 1, main.a};
        rt->CanvasCorners({block.x - m, block.y - m, block.width + 2 * m, block.height + 2 * m}, q.corners);
        out.push_back(std::move(q));
    }
    add({0, 0}, main);
}

}  // namespace engine

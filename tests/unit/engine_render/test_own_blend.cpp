// Our own blend for plain copies gives the software renderer's pixels: the
// arithmetic for every source, alpha and background value, and the copies a
// frame makes with it (clipped, past the output's edge, faded).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/render/Blend.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/unit/engine_render/RenderFixtures.h"

using namespace engine;

namespace {

// Every source value (across) and alpha (down) in each channel, blended over
// one background value after another, by the renderer and by ours, in its
// fast and its one-by-one form.
TEST(OwnBlend, GivesTheRenderersPixelsForEveryValue) {
    constexpr int kSize = 256;
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(theirs, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs);
    ASSERT_NE(r, nullptr);
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
    ASSERT_NE(t, nullptr);
    std::vector<std::uint8_t> src(std::size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &src[(std::size_t(y) * kSize + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(255 - x);
            p[2] = std::uint8_t((x + 128) & 255);
            p[3] = std::uint8_t(y);
        }
    SDL_UpdateTexture(t, nullptr, src.data(), kSize * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    std::vector<std::uint32_t> fast(std::size_t(kSize) * kSize), slow(fast.size());
    const Blend::Tint tints[] = {{},
                                 {255, 255, 255, 254},
                                 {255, 255, 255, 200},
                                 {255, 255, 255, 128},
                                 {255, 255, 255, 46},
                                 {255, 255, 255, 1},
                                 {255, 255, 255, 0},
                                 {0, 0, 0, 140},
                                 {200, 90, 255, 255},
                                 {255, 10, 128, 77}};
    for (const Blend::Tint& tint : tints) {
        SCOPED_TRACE("tint " + std::to_string(tint.r) + "," + std::to_string(tint.g) + "," + std::to_string(tint.b) +
                     "," + std::to_string(tint.a));
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
        // Every background untinted and at half alpha, a spread of them elsewhere.
        const bool thorough = tint.None() || (tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 128);
        const int step = thorough ? 1 : 7;
        int wrong = 0;
        std::string first;
        for (int d = 0; d < 256; d += step) {
            const std::uint32_t background = (std::uint32_t(d) << 16) | (std::uint32_t(255 - d) << 8) | std::uint32_t(d ^ 0x5a);
            for (int y = 0; y < kSize; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(theirs->pixels) + y * theirs->pitch);
                for (int x = 0; x < kSize; ++x) row[x] = background;
            }
            std::fill(fast.begin(), fast.end(), background);
            std::fill(slow.begin(), slow.end(), background);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderFlush(r);
            Blend::OverXrgb(src.data(), kSize * 4, reinterpret_cast<std::uint8_t*>(fast.data()), kSize * 4, kSize, kSize,
                            tint);
            Blend::OverXrgbOneByOne(src.data(), kSize * 4, reinterpret_cast<std::uint8_t*>(slow.data()), kSize * 4, kSize,
                                    kSize, tint);
            for (int y = 0; y < kSize; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(theirs->pixels) + y * theirs->pitch);
                for (int x = 0; x < kSize; ++x) {
                    const std::uint32_t want = row[x] & 0xffffff, a = fast[std::size_t(y) * kSize + x] & 0xffffff,
                                        b = slow[std::size_t(y) * kSize + x] & 0xffffff;
                    if (a == want && b == want) continue;
                    if (wrong++ == 0) {
                        char text[160];
                        std::snprintf(text, sizeof text, "source %d alpha %d over %06x: renderer %06x, fast %06x, one by one %06x",
                                      x, y, unsigned(background), unsigned(want), unsigned(a), unsigned(b));
                        first = text;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first: " << first;
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(theirs);
}

class OwnBlendFrame : public rendertest::HeadlessRendererTest {
protected:
    void TearDown() override {
        Graphics::SetOwnBlendEnabled(true);
        Graphics::SetPartialRedrawEnabled(true);
        HeadlessRendererTest::TearDown();
    }
};

// Pictures drawn at their own size (2 canvas units a pixel at 540 x 960):
// odd sizes and places, past the output's top-left and bottom-right edges,
// at a place between pixels left of and above the output, cut by a clip,
// faded and tinted. Upside down, or from a region reaching past the picture,
// the renderer draws them. The frame with our blend is the frame without it.
TEST_F(OwnBlendFrame, AFrameOfPlainCopiesIsTheRenderersFrame) {
    struct Draw {
        int w, h;
        float x, y;  // canvas units
        Color tint;
        bool clipped = false;
        bool upsideDown = false;
        Rect region{};  // pixels of the picture; empty: all of it
        bool ours = true;
    };
    const Draw draws[] = {
        {41, 23, 101, 203, {1, 1, 1, 1}},
        {57, 31, 600, 250, {1, 1, 1, 0.6f}},
        {33, 45, -20, -30, {1, 1, 1, 1}},
        {70, 50, 1030, 1880, {1, 1, 1, 0.35f}},
        {90, 64, 300, 700, {1, 1, 1, 1}, true},
        {90, 64, 450, 760, {1, 1, 1, 0.8f}, true},
        {13, 7, 900, 1200, {1, 1, 1, 0.02f}},
        {40, 40, 200, 1400, {1, 0.5f, 0.7f, 1}},
        {37, 29, -21, -33, {1, 1, 1, 0.9f}},
        {30, 20, 700, 1500, {1, 1, 1, 0.7f}, false, true, {}, false},
        {41, 23, 120, 1000, {1, 1, 1, 1}, false, false, {30, 0, 20, 23}, false},
    };
    std::vector<TexturePtr> pictures;
    for (int i = 0; i < int(std::size(draws)); ++i) pictures.push_back(rendertest::BandedPicture(draws[i].w, draws[i].h, i * 29));
    const TexturePtr backdrop = rendertest::BandedPicture(270, 480, 7);
    Renderer::AddOverlay(0, [&] {
        // A translucent backdrop scaled over the view, then the copies.
        const Vec2 whole[4] = {{0, 0}, {1080, 0}, {1080, 1920}, {0, 1920}};
        Graphics::DrawQuad(backdrop.get(), {}, whole, {1, 1, 1, 1});
        for (std::size_t i = 0; i < std::size(draws); ++i) {
            const Draw& d = draws[i];
            if (d.clipped) Graphics::SetClip({340, 720, 150, 90});
            const bool part = d.region.width > 0;
            const float w = (part ? d.region.width : float(d.w)) * 2, h = (part ? d.region.height : float(d.h)) * 2;
            const float top = d.upsideDown ? d.y + h : d.y, bottom = d.upsideDown ? d.y : d.y + h;
            const Vec2 corners[4] = {{d.x, top}, {d.x + w, top}, {d.x + w, bottom}, {d.x, bottom}};
            Graphics::DrawQuad(pictures[i].get(), d.region, corners, d.tint);
            Graphics::SetClip({});
        }
    }, this);
    const long long before = Graphics::OwnBlendDraws();
    const Image ours = Renderer::CaptureFrame(false);
    const long long made = Graphics::OwnBlendDraws() - before;
    // Every copy that is ours; not the scaled backdrop.
    long ownDraws = 0;
    for (const Draw& d : draws) ownDraws += d.ours;
    EXPECT_EQ(made, ownDraws);
    // Drawn whole again, by the renderer alone.
    Graphics::SetOwnBlendEnabled(false);
    Graphics::SetPartialRedrawEnabled(false);
    const Image theirs = Renderer::CaptureFrame(false);
    EXPECT_EQ(Graphics::OwnBlendDraws() - before, made);
    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ours.rgba.size(); ++i) differ += ours.rgba[i] != theirs.rgba[i];
    EXPECT_EQ(differ, 0u);
}

}  // namespace

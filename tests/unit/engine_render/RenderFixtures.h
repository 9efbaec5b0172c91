#pragma once
// Pictures and a renderer shared by the drawing tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine::rendertest {

/// A picture whose colours change across it, in transparent, translucent
/// and opaque runs (all opaque if asked), so every kind of group of four
/// pixels turns up in a blend.
inline TexturePtr BandedPicture(int w, int h, int seed, bool opaque = false) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = std::uint8_t(x * 9 + seed);
            p[1] = std::uint8_t(y * 11 + seed * 3);
            p[2] = std::uint8_t((x * y + seed) & 255);
            const int band = (x / 3 + y / 2 + seed) % 5;
            p[3] = opaque || band == 1 ? 255 : band == 0 ? 0 : std::uint8_t((x * 37 + y * 17 + seed) & 255);
        }
    return Texture::FromImage(std::move(img), "banded-" + std::to_string(seed));
}

/// The same picture, or where the first pixel differs.
inline ::testing::AssertionResult SamePixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(a.Pixel(x, y), b.Pixel(x, y), 4) != 0) {
                const std::uint8_t *p = a.Pixel(x, y), *q = b.Pixel(x, y);
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << "): (" << int(p[0]) << ","
                                                     << int(p[1]) << "," << int(p[2]) << ") vs (" << int(q[0]) << ","
                                                     << int(q[1]) << "," << int(q[2]) << ")";
            }
    return ::testing::AssertionSuccess() << "the pictures are the same";
}

/// A fresh engine and the headless renderer at the default 540 x 960.
class HeadlessRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset(true);
        Log::SetQuiet(true);
        RendererDef def;
        def.headless = true;
        def.windowWidth = 540;
        def.windowHeight = 960;
        ASSERT_TRUE(Renderer::Init(def));
    }
    void TearDown() override {
        Renderer::RemoveOverlay(this);
        Renderer::Shutdown();
        Engine::Reset(true);
    }
};

}  // namespace engine::rendertest

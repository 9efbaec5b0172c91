// In a window (SDL's dummy video driver, which has no accelerated renderer)
// the software renderer queues its draws and draws into the window's
// surface, which our own blend writes into as well: every frame drawn in part
// with our blend, through resizes and a hide and show, is the frame the
// renderer draws whole by itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/unit/engine_render/RenderFixtures.h"

using namespace engine;

namespace {

// What the window shows: the output as the last frame left it.
Image Output() {
    Image img(Renderer::OutputWidth(), Renderer::OutputHeight());
    const SDL_Rect all{0, 0, img.width, img.height};
    SDL_RenderReadPixels(RenderDevice::Get(), &all, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

TEST(WindowOutput, FramesDrawnInPartAreTheRenderersWholeFrames) {
    Engine::Reset(true);
    Log::SetQuiet(true);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    RendererDef def;
    def.vsync = false;
    const bool started = Renderer::Init(def);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    ASSERT_TRUE(started);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(RenderDevice::Get(), &info), 0);
    ASSERT_EQ(std::string(info.name), "software");
    SDL_Window* window = SDL_RenderGetWindow(RenderDevice::Get());
    ASSERT_NE(window, nullptr);

    // An opaque backdrop scaled over the view; pictures moving over it at
    // their own size, faded, clipped, and one scaled.
    std::vector<TexturePtr> pictures;
    for (int i = 0; i < 5; ++i) pictures.push_back(rendertest::BandedPicture(31 + i * 7, 23 + i * 5, i * 41));
    const TexturePtr backdrop = rendertest::BandedPicture(270, 480, 3, true);
    int t = 0;
    Renderer::AddOverlay(0, [&] {
        const Vec2 whole[4] = {{0, 0}, {1080, 0}, {1080, 1920}, {0, 1920}};
        Graphics::DrawQuad(backdrop.get(), {}, whole, {1, 1, 1, 1});
        for (int i = 0; i < int(pictures.size()); ++i) {
            const Texture& p = *pictures[std::size_t(i)];
            const float scale = i == 2 ? 2.6f : 2.0f;
            const float w = float(p.width()) * scale, h = float(p.height()) * scale;
            const float x = float((i * 173 + t * (9 + i)) % 1200) - 60, y = float((i * 311 + t * (7 + i)) % 2000) - 40;
            if (i == 3) Graphics::SetClip({300, 500, 500, 700});
            const Vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            Graphics::DrawQuad(&p, {}, c, {1, 1, 1, i == 1 ? 0.6f : 1.0f});
            Graphics::SetClip({});
        }
    }, &pictures);

    const Graphics::PartialRedrawStats before = Graphics::GetPartialRedrawStats();
    const long long ownBefore = Graphics::OwnBlendDraws();
    int drawn = 0;
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 10) SDL_SetWindowSize(window, 600, 900);
        if (frame == 20) SDL_HideWindow(window);
        if (frame == 23) SDL_ShowWindow(window);
        if (frame == 30) SDL_SetWindowSize(window, 540, 960);
        Renderer::PumpEvents();
        ++t;
        if (Renderer::IsMinimised()) continue;
        Renderer::RenderFrame();
        ++drawn;
        const Image shown = Output();
        Graphics::SetPartialRedrawEnabled(false);
        Graphics::SetOwnBlendEnabled(false);
        const Image whole = Renderer::CaptureFrame(false);
        Graphics::SetPartialRedrawEnabled(true);
        Graphics::SetOwnBlendEnabled(true);
        ASSERT_EQ(shown.width, whole.width);
        ASSERT_EQ(shown.height, whole.height);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < shown.rgba.size(); ++i) differ += shown.rgba[i] != whole.rgba[i];
        EXPECT_EQ(differ, 0u) << "frame " << frame << ", output " << shown.width << "x" << shown.height;
    }
    EXPECT_GT(drawn, 30);
    EXPECT_GT(Graphics::GetPartialRedrawStats().partialFrames - before.partialFrames, 20);
    EXPECT_GT(Graphics::OwnBlendDraws() - ownBefore, 0);
    Renderer::RemoveOverlay(&pictures);
    Renderer::Shutdown();
    Engine::Reset(true);
}

}  // namespace

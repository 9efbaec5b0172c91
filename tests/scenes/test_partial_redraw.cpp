// A seeded game the bot plays, every frame drawn in part (only what changed
// since the last frame) and then whole: the two give the same pixels, through
// kicks, a nutmeg and the pause screen, and most frames are drawn in part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "screens/GameUIManager.h"
#include "tools/bot/Bot.h"

namespace {

using engine::Graphics::GetPartialRedrawStats;

// Where two frames first differ, or empty when they are the same.
std::string FirstDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height) return "the sizes differ";
    if (a.rgba == b.rgba) return {};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(a.Pixel(x, y), b.Pixel(x, y), 4) != 0)
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return {};
}

TEST(PartialRedraw, BotGameDrawnInPartEqualsItDrawnWhole) {
    bot::HeadlessGame game({.seed = 7, .bagBalls = 500, .windowWidth = 540, .windowHeight = 960});
    ASSERT_TRUE(game.Started());
    bot::Bot player;
    int frames = 0, partialFrames = 0, differing = 0;
    std::string first;
    // One frame of the game, drawn in part then whole.
    const auto frame = [&](const char* phase) {
        game.Frame();
        const int before = GetPartialRedrawStats().partialFrames;
        const engine::Image drawn = engine::Renderer::CaptureFrame(false);
        partialFrames += GetPartialRedrawStats().partialFrames > before;
        engine::Graphics::SetPartialRedrawEnabled(false);
        const engine::Image whole = engine::Renderer::CaptureFrame(false);
        engine::Graphics::SetPartialRedrawEnabled(true);
        ++frames;
        const std::string where = FirstDifference(drawn, whole);
        if (where.empty()) return;
        if (first.empty()) first = std::string(phase) + " frame " + std::to_string(frames) + ", " + where;
        ++differing;
    };

    // A few seconds of play: two kicks, each a nutmeg with this seed.
    for (int i = 0; i < 400; ++i) {
        player.Tick();
        frame("play");
    }
    EXPECT_GE(player.Stats().kicks, 2);
    EXPECT_GE(player.Stats().nutmegs, 1);

    // The pause screen, from the back key, over the frozen game.
    engine::Input::BackKey(true);
    frame("pause");
    engine::Input::BackKey(false);
    auto* ui = GameUIManager::Instance.get();
    ASSERT_TRUE(ui && ui->pausePanel && ui->pausePanel->activeInHierarchy()) << "the pause screen is not showing";
    for (int i = 0; i < 60; ++i) frame("pause");

    EXPECT_EQ(differing, 0) << "first at " << first;
    EXPECT_GT(partialFrames, frames * 3 / 4) << "of " << frames << " frames";
}

}  // namespace

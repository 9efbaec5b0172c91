// The first frame a game presents is the game itself: the finished HUD with
// the real counters over the street, which the opening wipe only shades as
// it lifts. Checked on the pixels of the frame drawn before any frame has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"
#include "tools/bot/Bot.h"

namespace {

// Sum of the colour differences of two frames over a rectangle of pixels
// (the whole frame when `area` is empty).
double Difference(const engine::Image& a, const engine::Image& b, engine::Rect area = {}) {
    int x0 = 0, y0 = 0, x1 = a.width, y1 = a.height;
    if (area.width > 0) {
        x0 = std::max(0, int(area.x));
        y0 = std::max(0, int(area.y));
        x1 = std::min(a.width, int(area.x + area.width));
        y1 = std::min(a.height, int(area.y + area.height));
    }
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.Pixel(x, y)[c]) - int(b.Pixel(x, y)[c]));
    return sum;
}

// Pixels of the text's white in a rectangle.
int WhitePixels(const engine::Image& frame, engine::Rect area) {
    int n = 0;
    for (int y = std::max(0, int(area.y)); y < std::min(frame.height, int(area.y + area.height)); ++y)
        for (int x = std::max(0, int(area.x)); x < std::min(frame.width, int(area.x + area.width)); ++x) {
            const std::uint8_t* p = frame.Pixel(x, y);
            n += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    return n;
}

// A HUD element's rectangle in the frame's pixels (canvas units are 1080 wide).
engine::Rect PixelsOf(engine::Component* c, const engine::Image& frame) {
    const engine::Rect r = c->gameObject()->GetComponent<engine::RectTransform>()->WorldRect();
    const float k = float(frame.width) / 1080.0f;
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

TEST(FirstFrame, GameOpensOnTheFinishedHudOverTheStreet) {
    bot::HeadlessGame game({.seed = 3, .bagBalls = 37});
    ASSERT_TRUE(game.Started());
    auto* ui = GameUIManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    GamePlayPanel* panel = ui->gamePlayPanel.get();
    ASSERT_NE(panel, nullptr);

    // The scene is built and enabled; no frame has run: this is what the
    // first presented frame draws.
    EXPECT_EQ(panel->scoreText->text, "Score : 0");
    EXPECT_EQ(panel->stockBallBagText->text, "37");
    EXPECT_EQ(panel->handBallBagText->text, "x1");
    engine::UIImage* fade = panel->fadeImage.get();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->gameObject()->activeSelf()) << "the opening wipe starts covering the field";
    EXPECT_FLOAT_EQ(fade->fillAmount, 1);

    const engine::Image first = engine::Renderer::CaptureFrame();
    fade->gameObject()->SetActive(false);
    const engine::Image clear = engine::Renderer::CaptureFrame();
    fade->gameObject()->SetActive(true);
    const engine::Color shade = fade->color;
    fade->color.a = 1;
    const engine::Image covered = engine::Renderer::CaptureFrame();
    fade->color = shade;

    // The street shows through: the wipe takes the picture less than half
    // of the way to a full cover.
    const double toCover = Difference(covered, clear);
    ASSERT_GT(toCover, 0);
    EXPECT_LT(Difference(first, clear) / toCover, 0.5) << "the first frame is mostly the wipe, not the game";

    // The counters and the score are drawn over the wipe: their white
    // letters are as white as once it has gone (under a shade they would not be).
    for (engine::Component* piece : {static_cast<engine::Component*>(panel->scoreText.get()),
                                     static_cast<engine::Component*>(panel->stockBallBagText.get()),
                                     static_cast<engine::Component*>(panel->handBallBagText.get())}) {
        const engine::Rect area = PixelsOf(piece, first);
        const int letters = WhitePixels(clear, area);
        EXPECT_GT(letters, 20) << piece->gameObject()->name << " shows no text";
        EXPECT_GE(WhitePixels(first, area), letters * 9 / 10) << piece->gameObject()->name << " shaded by the wipe";
    }

    // The wipe itself is kept: on for two frames, then lifting, then gone.
    game.Frame();
    game.Frame();
    EXPECT_TRUE(fade->gameObject()->activeSelf());
    for (int i = 0; i < 60; ++i) game.Frame();
    EXPECT_FALSE(fade->gameObject()->activeSelf());
    EXPECT_EQ(panel->stockBallBagText->text, "37");
    EXPECT_EQ(panel->handBallBagText->text, "x1");
}

}  // namespace

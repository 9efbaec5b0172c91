// Screenshot sequences of the moments that must read at a glance, from a
// bot's game: a nutmeg's burst and "+1", a vehicle nutmeg with the ball drawn
// behind the body, the HUD with a bag bonus beside the bag and a two-digit
// hand, and the first frame of the game. Writes PNGs to
// $TUNNEL_SCREENSHOT_DIR/feel (skipped when it is not set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <set>

#include "ball/FootballHandler.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"
#include "tools/bot/Bot.h"

namespace fs = std::filesystem;

namespace {

TEST(FeelScreens, NutmegVehicleNutmegAndHud) {
    const char* env = std::getenv("TUNNEL_SCREENSHOT_DIR");
    if (!env) GTEST_SKIP() << "set TUNNEL_SCREENSHOT_DIR to write the pictures";
    const fs::path dir = fs::path(env) / "feel";
    fs::create_directories(dir);
    bot::HeadlessGame game({.seed = 11, .bagBalls = 500, .windowWidth = 540, .windowHeight = 960});
    ASSERT_TRUE(game.Started());
    bot::Bot::Options options;
    options.handTarget = 13;
    options.vehicleEvery = 2;
    bot::Bot player(options);
    const auto shot = [&](const std::string& name) {
        EXPECT_TRUE(engine::Renderer::SaveScreenshot((dir / (name + ".png")).string())) << name;
    };
    // The first frame of the game, before any frame has run, and a moment
    // later with the opening shade lifting.
    shot("first-frame");
    for (int i = 0; i < 24; ++i) game.Frame();
    shot("first-frame-lifting");
    // Frames after the point at which each picture of a sequence is taken.
    const int after[] = {0, 8, 18, 30};
    int walkerShots = 0, vehicleShots = 0;
    bool hudShot = false;
    // The ball that has just gone through (its flag set this frame).
    const auto justThrough = [](bool vehicle) -> Tolvar::Brisko::FootballHandler* {
        for (auto& obj : engine::SceneManager::ActiveScene()->objects()) {
            if (obj->name != "ball" || !obj->activeSelf()) continue;
            auto* b = obj->GetComponent<Tolvar::Brisko::FootballHandler>();
            if (b && (vehicle ? b->isPassThroughCar : b->isPassThroughPlayer)) return b;
        }
        return nullptr;
    };
    std::set<const void*> seen;
    for (int frame = 0; frame < 60 * 600 && (walkerShots < 1 || vehicleShots < 1 || !hudShot); ++frame) {
        player.Tick();
        game.Frame();
        for (bool vehicle : {false, true}) {
            auto* b = justThrough(vehicle);
            if (!b || seen.count(b) || (vehicle ? vehicleShots : walkerShots) >= 1) continue;
            seen.insert(b);
            const std::string stem = vehicle ? "vehicle-nutmeg-" : "nutmeg-";
            int done = 0;
            for (int i = 0; i <= after[3]; ++i) {
                if (i == after[done]) shot(stem + std::to_string(done++));
                if (i < after[3]) game.Frame();
            }
            (vehicle ? vehicleShots : walkerShots) += 1;
        }
        auto* ui = GameUIManager::Instance.get();
        GamePlayPanel* panel = ui ? ui->gamePlayPanel.get() : nullptr;
        auto* gm = GameManagerGM::Instance.get();
        if (!hudShot && panel && gm && gm->HandBalls >= 10 && !panel->ShownStockBonusText().empty()) {
            for (int i = 0; i < 20; ++i) game.Frame();
            shot("hud-bag-bonus");
            hudShot = true;
        }
    }
    EXPECT_EQ(walkerShots, 1);
    EXPECT_EQ(vehicleShots, 1);
    EXPECT_TRUE(hudShot);
}

}  // namespace

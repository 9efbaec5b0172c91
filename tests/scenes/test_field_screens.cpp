// Screenshots of the field: every walker in two walk frames over both
// street looks, crossing in a headless run. Writes PNGs to
// $TS_SCREENSHOT_DIR (skipped when it is not set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "game/GameConstants.h"
#include "scenes/GameField.h"
#include "scenes/GameScene.h"
#include "uikit/ScreenKit.h"

namespace {

// Builds a scene of eight walkers and one vehicle for street looks 0 and 1 and saves pictures of
// it. Within a look the walkers are shown four at a time, and each group is pictured twice, which
// gives 2 x 2 x 2 = 8 files. The scene builder fills the walker list that the picture loop then
// reads, so the scene has to be loaded before the loop starts.
TEST(FieldScreens, WalkersCrossingOnBothStreets) {
    const char* dirEnv = std::getenv("TS_SCREENSHOT_DIR");
    if (!dirEnv) GTEST_SKIP() << "set TS_SCREENSHOT_DIR to write the pictures";
    const std::string dir = dirEnv;
    std::filesystem::create_directories(dir);
    engine::RendererDef def;
    def.headless = true;
    def.windowWidth = 540;
    def.windowHeight = 960;
    ASSERT_TRUE(engine::Renderer::Init(def));
    for (int look : {0, 1}) {
        engine::Engine::Reset(true);
        engine::Renderer::Init(def);
        engine::Physics2D::Install();
        // Set before the scene loads, so the look is already chosen while the builder runs.
        GameConstants::CurrentBg = look;
        std::vector<PlayerManager*> walkers;
        // The builder captures the local list by reference, so it must run while this pass of the
        // loop is alive.
        engine::SceneManager::Register("FieldShots", [&] {
            kit::MainCamera();
            const float ppu = GameArtPixelsPerUnit();
            field::BuildBackground(ppu);
            // Four on the lanes now, the other four in the second shot.
            for (int i = 0; i < 8; ++i) walkers.push_back(field::BuildWalker(i, ppu)->GetComponent<PlayerManager>());
            field::BuildVehicle(look, ppu);
        });
        engine::SceneManager::LoadSceneNow("FieldShots");
        engine::Engine::RunFrames(3);
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < 8; ++i) {
                auto* w = walkers[std::size_t(i)];
                // Integer division splits the walkers: 0 to 3 give 0 and 4 to 7 give 1.
                const bool on = (i / 4) == half;
                w->gameObject()->SetActive(on);
                // The four shown stand at x = -1.9, -0.65, 0.6 and 1.85, each keeping its own y.
                if (on) w->transform()->SetPosition({-1.9f + 1.25f * float(i % 4), w->transform()->position().y, 0});
            }
            for (int frame = 0; frame < 2; ++frame) {
                // Time passes before each picture, so the second shows a later moment of the walk.
                engine::Engine::RunFor(0.15f);
                const std::string name = dir + "/field-street" + std::to_string(look) + "-walkers" +
                                         std::to_string(half * 4) + "-" + std::to_string(half * 4 + 3) + "-f" +
                                         std::to_string(frame) + ".png";
                EXPECT_TRUE(engine::Renderer::SaveScreenshot(name)) << name;
            }
        }
    }
    engine::Engine::Reset(true);
}

}  // namespace

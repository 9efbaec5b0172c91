#pragma once
// The core and HUD parts of the "Game" scene in a temporary data folder with
// a fresh preference store and start values in GameConstants.
#include <string>

#include "GameTestEnvironment.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "game/FileManager.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "scenes/GameScene.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

namespace hud_test {

class HudTest : public game_test::GameTestEnvironment {
protected:
    HudTest() : GameTestEnvironment("ts-hud") {}

    void SetUp() override {
        StartRun();
        if (HasFatalFailure()) return;
        SoundManager::SetSound(true);
        engine::Audio::ClearHistory();
        engine::SceneManager::Register("Gameover", [] {});
    }

    /// Builds core + HUD + pause screen (enable steps run); no frame yet.
    GamePlayPanel* Load() {
        engine::SceneManager::Register("HudTest", [this] {
            manager = BuildGameCore();
            BuildGamePause(BuildGameHud(manager));
        });
        engine::SceneManager::LoadSceneNow("HudTest");
        panel = GameUIManager::Instance ? GameUIManager::Instance->gamePlayPanel.get() : nullptr;
        return panel;
    }
    /// Load, then frames until the manager's start-up has set the hand.
    GamePlayPanel* Start() {
        Load();
        engine::Engine::RunFrames(5);
        return panel;
    }
    static void Advance(double seconds, float dt = 0.01f) {
        const double until = engine::Time::unscaledTime + seconds - 1e-7;
        while (engine::Time::unscaledTime < until) engine::Engine::Frame(dt);
    }

    GameManagerGM* manager = nullptr;
    GamePlayPanel* panel = nullptr;
};

}  // namespace hud_test

#pragma once
// A "Game" scene cut down to its core part (camera, manager, sound
// controller, ball), plus whatever a test adds in `extra`, in a temporary
// data folder with a fresh preference store.
#include <functional>
#include <string>

#include "GameTestEnvironment.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "game/FileManager.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "scenes/GameScene.h"

namespace gamecore_test {

class GameCoreTest : public game_test::GameTestEnvironment {
protected:
    GameCoreTest() : GameTestEnvironment("ts-gamecore") {}

    void SetUp() override {
        GameTestEnvironment::SetUp();
        if (HasFatalFailure()) return;
        SoundManager::SetSound(true);
        SoundManager::SetMusic(true);
        engine::Audio::ClearHistory();
        engine::SceneManager::Register("Gameover", [] {});
    }

    /// Loads a scene of the core part and `extra` (built after it, so its
    /// enable steps run after the manager's).
    GameManagerGM* LoadCore(std::function<void(GameManagerGM*)> extra = {}) {
        engine::SceneManager::Register("CoreTest", [this, extra] {
            manager = BuildGameCore();
            if (extra) extra(manager);
        });
        engine::SceneManager::LoadSceneNow("CoreTest");
        return manager;
    }

    /// Runs frames of `dt` until the game clock has advanced by `seconds`.
    static void Advance(double seconds, float dt = 0.01f) {
        const double until = engine::Time::time + seconds - 1e-7;
        while (engine::Time::time < until) engine::Engine::Frame(dt);
    }

    /// Frames until the start-up routine has run (hand set).
    void StartUp() { engine::Engine::RunFrames(5); }

    GameManagerGM* manager = nullptr;
};

}  // namespace gamecore_test

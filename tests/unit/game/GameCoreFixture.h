#pragma once
// A "Game" scene cut down to its core part (camera, manager, sound
// controller, ball), plus whatever a test adds in `extra`, in a temporary
// data folder with a fresh preference store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "frontend/SoundManager.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "scenes/GameScene.h"

namespace gamecore_test {

namespace fs = std::filesystem;

inline void ResetGameConstants() {
    GameConstants::GameScore = 0;
    GameConstants::TempGameScore = 0;
    GameConstants::playOn = false;
    GameConstants::playOnAd = false;
    GameConstants::tempScore = false;
    GameConstants::CurrentBg = 0;
    GameConstants::playonCounter = 0;
    GameConstants::totalBallTransfer = 20;
    GameConstants::NextScene.clear();
    GameConstants::pause = false;
    GameConstants::ADS_COUNTER = 0;
    GameConstants::RestoreSwitches();  // empty store: start values
}

class GameCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool rendererUp = false;
        if (!rendererUp) {
            engine::RendererDef def;
            def.headless = true;
            def.drawHeadlessFrames = false;
            ASSERT_TRUE(engine::Renderer::Init(def));
            engine::Audio::Init(false);
            rendererUp = true;
        }
        engine::Engine::Reset(true);
        static std::atomic<int> serial{0};
        dir = (fs::temp_directory_path() /
               ("ts-gamecore-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto device = std::make_unique<engine::RecordingDevice>();
        device->dataPath = dir;
        engine::Platform::SetDevice(std::move(device));
        FileManager::ResetPrivateKey();
        engine::Prefs::Close();
        engine::Prefs::Open(dir);
        ResetGameConstants();
        SoundManager::SetSound(true);
        SoundManager::SetMusic(true);
        engine::Audio::ClearHistory();
        engine::SceneManager::Register("Gameover", [] {});
    }
    void TearDown() override {
        engine::Engine::Reset(true);
        engine::Prefs::Close();
        ResetGameConstants();
        fs::remove_all(dir);
    }

    /// Saves a bag record as a previous game would have.
    void SaveBag(int balls) {
        GameData d;
        d.TotalBallInStock = balls;
        FileManager::Save(d, GameManagerGM::GameDataPath());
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

    std::string dir;
    GameManagerGM* manager = nullptr;
};

}  // namespace gamecore_test

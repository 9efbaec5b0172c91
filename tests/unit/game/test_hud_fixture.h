#pragma once
// The core and HUD parts of the "Game" scene in a temporary data folder with
// a fresh preference store and start values in GameConstants.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "frontend/SoundManager.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "scenes/GameScene.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

namespace hud_test {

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
    GameConstants::RestoreSwitches();
}

class HudTest : public ::testing::Test {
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
        engine::UI::Install();
        static std::atomic<int> serial{0};
        dir = (fs::temp_directory_path() / ("ts-hud-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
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
        engine::Audio::ClearHistory();
        engine::SceneManager::Register("Gameover", [] {});
    }
    void TearDown() override {
        engine::Engine::Reset(true);
        engine::Prefs::Close();
        ResetGameConstants();
        fs::remove_all(dir);
    }

    void SaveBag(int balls) {
        GameData d;
        d.TotalBallInStock = balls;
        FileManager::Save(d, GameManagerGM::GameDataPath());
    }

    /// Builds core + HUD (enable steps run); no frame yet.
    GamePlayPanel* Load() {
        engine::SceneManager::Register("HudTest", [this] {
            manager = BuildGameCore();
            BuildGameHud(manager);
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

    std::string dir;
    GameManagerGM* manager = nullptr;
    GamePlayPanel* panel = nullptr;
};

}  // namespace hud_test

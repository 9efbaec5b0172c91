#pragma once
// The "Gameover" scene and the stand-in front end in a temporary data folder,
// with the scripted advertising service installed and a stub "Game" scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "frontend/MessagePanel.h"
#include "online/AdsManager.h"
#include "screens/GameoverPanel.h"
#include "services/AdsScriptedInterstitial.h"
#include "services/AdsScriptedRewardedVideo.h"
#include "services/AdsScriptedService.h"
#include "services/Settings.h"

void RegisterGameoverScene();
void RegisterTempFrontEnd();

namespace gameover_test {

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

class GameoverTest : public ::testing::Test {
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
        engine::Log::SetQuiet(true);
        engine::Log::Clear();
        static std::atomic<int> serial{0};
        dir = (fs::temp_directory_path() /
               ("ts-gameover-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto d = std::make_unique<engine::RecordingDevice>();
        d->dataPath = dir;
        device = d.get();
        engine::Platform::SetDevice(std::move(d));
        FileManager::ResetPrivateKey();
        engine::Prefs::Close();
        engine::Prefs::Open(dir);
        ResetGameConstants();
        Settings::Clear();
        ads = std::make_shared<AdsScriptedService>();
        AdsService::Install(ads);
        RegisterGameoverScene();
        RegisterTempFrontEnd();
        // A stand-in for the game: the tests only look at which scene comes next.
        engine::SceneManager::Register("Game", [] { engine::GameObject::Create("GameStub"); });
    }
    void TearDown() override {
        engine::Engine::Reset(true);
        AdsService::Install(nullptr);
        engine::Prefs::Close();
        ResetGameConstants();
        Settings::Clear();
        fs::remove_all(dir);
    }

    /// The run's advert controller with both adverts loaded (or not).
    AdsManager* BringAds(bool interstitialLoaded = true, bool videoLoaded = true) {
        AdsManager* m = AdsManager::Create(ads);
        engine::Engine::Frame(1 / 60.f);  // its first frame: initialise and request both
        if (interstitialLoaded) ads->FinishInterstitialLoad(true);
        if (videoLoaded) ads->FinishVideoLoad(true);
        engine::Engine::Frame(1 / 60.f);
        return m;
    }

    void SaveBag(int balls) {
        GameData d;
        d.TotalBallInStock = balls;
        FileManager::Save(d, FileManager::RecordPath("GameData"));
    }

    /// Leaves a game-over screen still open (its clean-up saves the bag and
    /// may reset the score), so the next case sets its state afresh.
    void Leave() { engine::SceneManager::LoadSceneNow("Game"); }

    /// Opens the game-over screen and runs its first frame.
    GameoverPanel* GameOver() {
        engine::SceneManager::LoadSceneNow("Gameover");
        engine::Engine::RunFrames(2);
        return GameoverPanel::Instance.get();
    }

    /// A real tap on the centre of a visible, clickable button.
    bool Click(const std::string& name) {
        engine::GameObject* b = engine::UI::FindClickableButton(name);
        if (!b) return false;
        const engine::Vec2 c = engine::UI::CenterOf(b);
        engine::Input::PointerPress(c);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerRelease(c);
        engine::Engine::Frame(1 / 60.f);
        return true;
    }

    /// Frames until the scene change a click asked for has happened.
    std::string SceneAfterFrames(int n = 3) {
        engine::Engine::RunFrames(n);
        return engine::SceneManager::ActiveSceneName();
    }

    std::string dir;
    engine::RecordingDevice* device = nullptr;
    std::shared_ptr<AdsScriptedService> ads;
};

}  // namespace gameover_test

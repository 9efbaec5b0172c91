#pragma once
// The "Gameover" scene, the start menu and the stand-in loading scene in a temporary data folder,
// with the scripted advertising service installed and a stub "Game" scene.
#include <memory>
#include <string>

#include "GameTestEnvironment.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/FileManager.h"
#include "game/GameData.h"
#include "frontend/MessagePanel.h"
#include "online/AdsManager.h"
#include "screens/GameoverPanel.h"
#include "tests/support/AdsScriptedInterstitial.h"
#include "tests/support/AdsScriptedRewardedVideo.h"
#include "tests/support/AdsScriptedService.h"
#include "services/DeploymentSettings.h"

void RegisterGameoverScene();
void RegisterStartScene();
void BuildLoadingScene();

namespace gameover_test {

class GameoverTest : public game_test::GameTestEnvironment {
protected:
    GameoverTest() : GameTestEnvironment("ts-gameover") {}

    void SetUp() override {
        StartRun();
        if (HasFatalFailure()) return;
        engine::Log::SetQuiet(true);
        engine::Log::Clear();
        ads = std::make_shared<AdsScriptedService>();
        AdsService::Install(ads);
        RegisterGameoverScene();
        RegisterStartScene();
        engine::SceneManager::Register("Loading", BuildLoadingScene);
        // A stand-in for the game: the tests only look at which scene comes next.
        engine::SceneManager::Register("Game", [] { engine::GameObject::Create("GameStub"); });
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

    std::shared_ptr<AdsScriptedService> ads;
};

}  // namespace gameover_test

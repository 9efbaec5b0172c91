#include "frontend/LoadingScreen.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/ui/UIImage.h"
#include "game/GameConstants.h"

void LoadingScreen::Start() { StartRoutine(LoadScene()); }

void LoadingScreen::Update() {
    // The bar reaches its end when the load is complete and waits for activation.
    if (progressBar && load) progressBar->fillAmount = std::min(1.0f, load->progress / 0.9f);
}

engine::Routine LoadingScreen::LoadScene() {
    co_await engine::NextFrame{};
    // Opened with no next scene named (a run started here): the menu.
    load = engine::SceneManager::LoadSceneAsync(GameConstants::NextScene.empty() ? "Start" : GameConstants::NextScene);
    load->allowSceneActivation = false;
    while (load->progress < 0.9f) co_await engine::NextFrame{};
    load->allowSceneActivation = true;
}

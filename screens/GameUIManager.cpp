#include "screens/GameUIManager.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "screens/GamePlayPanel.h"

void GameUIManager::OnCreate() {
    if (Instance.get() && Instance.get() != this) {
        duplicate_ = true;
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    Live = this;
}

GameHud* GameUIManager::Hud() const { return gamePlayPanel.get(); }

void GameUIManager::Start() {
    if (duplicate_ || pausePanel) return;
    // The pause screen is added to the HUD canvas after the HUD is built.
    pausePanel = engine::GameObject::FindIncludingInactive("pausePanel");
}

void GameUIManager::Update() {
    if (duplicate_) return;
    // Held, not just pressed: it repeats every frame the key is down, which
    // changes nothing once the pause screen is open. Without a pause screen
    // the key does nothing, so time never stops with no way back.
    if (engine::Input::GetBackKey() && pausePanel) {
        engine::Time::timeScale = 0;
        pausePanel->SetActive(true);
    }
}

#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/GameHud.h"

class GamePlayPanel;
namespace engine {
class GameObject;
}

/// Owner of the in-game panels of one "Game" scene: the HUD and the pause
/// screen. Holding the back key stops time and opens the pause screen.
class GameUIManager : public GameHudOwner {
public:
    static inline engine::Ref<GameUIManager> Instance;

    engine::Ref<GamePlayPanel> gamePlayPanel;
    /// The pause screen's object (its PausePanel component runs the pause).
    /// When the scene leaves it unset, the first frame looks up the object
    /// named "pausePanel"; with none, the back key does nothing.
    engine::Ref<engine::GameObject> pausePanel;

    /// The HUD the game code reports to: gamePlayPanel.
    GameHud* Hud() const override;

    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    bool duplicate_ = false;
};

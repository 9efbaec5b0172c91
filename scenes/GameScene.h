#pragma once
#include <functional>
// The "Game" scene is built in parts, each in its own file, in this order
// (the order is the creation order, which decides the order of the enable
// steps: the game manager's before the HUD's).

#include <functional>

#include "engine/GameObject.h"

class GameManagerGM;
namespace Tolvar::Brisko {
class FootballSpawner;
}
namespace engine {
class Transform;
}  // namespace engine

/// Art is drawn at the real pixel size of the view.
float GameArtPixelsPerUnit();

/// Camera, GameManagerGM (with its sounds and sources) and the sound
/// controller when none is alive yet. scenes/GameCore.cpp
GameManagerGM* BuildGameCore();
/// Street background, the eight walkers and the vehicles, wired into the
/// manager's lists. scenes/GameField.cpp
void BuildGameField(GameManagerGM* manager);
/// Makes the field's walker and vehicle art ahead of BuildGameField, on a
/// loader thread; reports the share done. scenes/GameField.cpp
void PreloadGameField(const std::function<void(float)>& report);
/// Swipe detector, aiming line, launcher with its drag control and the ball
/// template. scenes/GameLauncher.cpp
void BuildGameLauncher(GameManagerGM* manager);
/// A kicked ball as the launchers make it (sprite, trigger, "Football"
/// label, drawn behind the walkers once it has gone through their legs);
/// `addHandler` adds the ball's own behaviour, a FieldBall. scenes/GameLauncher.cpp
engine::Template BallTemplate(float pixelsPerUnit, std::function<void(engine::GameObject&)> addHandler);
/// The kick: swipe detector, kick line, the launcher (its spawner added by
/// `addSpawner`, kicking `ball`) with its drag handle and aiming line, and
/// the drag control along the bottom. scenes/GameLauncher.cpp
Tolvar::Brisko::FootballSpawner* BuildKickRig(
    const std::function<Tolvar::Brisko::FootballSpawner*(engine::GameObject&)>& addSpawner, engine::Template ball);
/// The HUD canvas: GameUIManager, GamePlayPanel, message popup; returns the
/// canvas so the pause screen can be added to it. scenes/GameHud.cpp
engine::Transform* BuildGameHud(GameManagerGM* manager);
/// The pause screen (hidden) under the HUD canvas. scenes/GamePause.cpp
engine::GameObject* BuildGamePause(engine::Transform* hudCanvas);

void BuildGameScene();
/// What a background load of "Game" makes before the build: the field's art
/// and the sounds.
void PreloadGameScene(const std::function<void(float)>& report);

#include "scenes/GameScene.h"

#include "engine/render/Renderer.h"

float GameArtPixelsPerUnit() { return 192.0f * engine::Renderer::DisplayScale(); }

void BuildGameScene() {
    GameManagerGM* manager = BuildGameCore();
    BuildGameField(manager);
    BuildGameLauncher(manager);
    engine::Transform* canvas = BuildGameHud(manager);
    BuildGamePause(canvas);
}

#include "scenes/GameScene.h"

// Filled in as the game grows.
engine::Transform* BuildGameHud(GameManagerGM*) { return nullptr; }

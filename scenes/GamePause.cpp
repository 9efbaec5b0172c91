#include "scenes/GameScene.h"

// Filled in as the game grows.
engine::GameObject* BuildGamePause(engine::Transform*) { return nullptr; }

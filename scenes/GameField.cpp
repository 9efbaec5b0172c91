#include "scenes/GameScene.h"

// Filled in as the game grows.
void BuildGameField(GameManagerGM*) {}

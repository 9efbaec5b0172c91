#include "scenes/GameScene.h"

// Filled in as the game grows.
GameManagerGM* BuildGameCore() { return nullptr; }

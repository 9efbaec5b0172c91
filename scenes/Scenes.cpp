#include "scenes/Scenes.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "scenes/GameScene.h"

void RegisterGameoverPlaceholder();  // scenes/GameoverPlaceholder.cpp

// The game's scenes go here, the first one being the scene the app starts
// in. The app itself adds its engine test scene after these.
void RegisterScenes() {
    engine::SceneManager::Register("Game", BuildGameScene);
    RegisterGameoverPlaceholder();  // last: only when no real one was registered
}

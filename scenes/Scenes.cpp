#include "scenes/Scenes.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "scenes/GameScene.h"

void RegisterGameoverScene();  // scenes/GameoverScene.cpp
void RegisterTempFrontEnd();   // scenes/TempFrontEnd.cpp

// The game's scenes go here, the first one being the scene the app starts
// in. The app itself adds its engine test scene after these.
void RegisterScenes() {
    engine::SceneManager::Register("Game", BuildGameScene);
    RegisterGameoverScene();
    RegisterTempFrontEnd();  // last: stand-ins only for scenes not registered yet
}

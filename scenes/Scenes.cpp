#include "scenes/Scenes.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "scenes/GameScene.h"

void RegisterGameoverScene();  // scenes/GameoverScene.cpp
void BuildSplashScene();       // scenes/SplashScene.cpp
void BuildLoadingScene();      // scenes/LoadingScene.cpp
void BuildLoginScene();        // scenes/LoginScene.cpp
void RegisterStartScene();     // scenes/StartScene.cpp
void RegisterTutorialScene();  // scenes/TutorialScene.cpp

// The game's scenes go here, the first one being the scene the app starts
// in. The app itself adds its engine test scene after these.
void ApplyProjectSettings() {
    engine::Time::targetFrameRate = 60;
    engine::Time::fixedDeltaTime = 1.0f / 60;
    engine::Time::fixedStepSnap = 0.25f;
}

void RegisterScenes() {
    ApplyProjectSettings();
    engine::SceneManager::Register("Splash", BuildSplashScene);
    engine::SceneManager::Register("Loading", BuildLoadingScene);
    engine::SceneManager::Register("Login", BuildLoginScene);
    RegisterStartScene();
    engine::SceneManager::Register("Game", BuildGameScene, PreloadGameScene);
    RegisterGameoverScene();
    RegisterTutorialScene();
}

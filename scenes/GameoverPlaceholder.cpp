// Stand-in for the game-over scene until the real one is registered: the
// game ends into an empty scene with a camera instead of an unknown name.
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void RegisterGameoverPlaceholder() {
    if (engine::SceneManager::IsRegistered("Gameover")) return;
    engine::SceneManager::Register("Gameover", [] {
        auto* camera = engine::GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->transform.localPosition = {0, 0, -10};
        camera->AddComponent<engine::Camera>();
    });
}

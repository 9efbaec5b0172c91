/*
 * Counts live engine objects, and those the loaded scenes hold, in the same unit so the totals can
 * be compared.
 */
#include "engine/Diagnostics.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine::Diagnostics {

std::size_t LiveObjects() { return Object::LiveCount(); }

std::size_t ObjectsInScenes() {
    std::size_t n = 0;
    Scene* active = SceneManager::ActiveScene();
    Scene* persistent = SceneManager::PersistentScene();
    // If both are the same scene, the second entry is null, so nothing counts twice.
    for (Scene* scene : {active, persistent == active ? nullptr : persistent}) {
        if (!scene) continue;
        for (const auto& obj : scene->objects()) n += 1 + obj->components().size();
    }
    return n;
}

}  // namespace engine::Diagnostics

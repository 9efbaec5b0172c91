/*
 * Builds one JSON snapshot of the running program from engine-wide state. StateDump reads the
 * stored preferences, the scenes, the clocks and the published values, then puts them together in
 * a single object. AddObjects appends to an array that StateDump owns, so the objects of both
 * scenes end up in one list.
 */
#include "app/StateDump.h"

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Values.h"

namespace {

// A null scene adds nothing, so the array simply stays as it was.
void AddObjects(const engine::Scene* scene, nlohmann::json& out) {
    if (!scene) return;
    for (const auto& obj : scene->objects()) {
        const engine::Vec3 p = obj->transform.position();
        out.push_back({{"name", obj->name},
                       {"tag", obj->tag},
                       {"active", obj->activeInHierarchy()},
                       {"x", p.x},
                       {"y", p.y},
                       {"z", p.z}});
    }
}

}  // namespace

nlohmann::json StateDump() {
    using engine::Time;
    // Parsing runs with exceptions off, so malformed text yields a discarded value. That is not an
    // object either, so the next check replaces it with an empty one and readers still find "ints"
    // and "strings".
    nlohmann::json prefs = nlohmann::json::parse(engine::Prefs::DumpJson(), nullptr, false);
    if (!prefs.is_object()) prefs = nlohmann::json::object();
    if (!prefs.contains("ints")) prefs["ints"] = nlohmann::json::object();
    if (!prefs.contains("strings")) prefs["strings"] = nlohmann::json::object();

    nlohmann::json objects = nlohmann::json::array();
    AddObjects(engine::SceneManager::ActiveScene(), objects);
    // When one scene plays both parts, a second pass would list its objects twice.
    if (engine::SceneManager::PersistentScene() != engine::SceneManager::ActiveScene())
        AddObjects(engine::SceneManager::PersistentScene(), objects);

    return {{"scene", engine::SceneManager::ActiveSceneName()},
            {"frame", Time::frameCount},
            {"time", Time::time},
            {"unscaledTime", Time::unscaledTime},
            {"realTime", Time::realtimeSinceStartup},
            {"paused", engine::Engine::AppPaused()},
            {"timeScale", Time::timeScale},
            {"now", engine::WallClock::Now().ToIso()},
            {"prefs", prefs},
            {"values", engine::Values::Collect()},
            {"objects", objects}};
}

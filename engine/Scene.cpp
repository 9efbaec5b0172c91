#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/GameObject.h"
#include "engine/Internal.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct Registry {
    std::vector<std::pair<std::string, SceneBuilder>> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string pendingLoad;
    std::shared_ptr<AsyncOperation> async;
    std::unique_ptr<Scene> building;  // the scene whose builder is running
};
Registry& R() {
    static Registry r;
    return r;
}

const SceneBuilder* FindBuilder(const std::string& name) {
    for (auto& [n, b] : R().builders)
        if (n == name) return &b;
    return nullptr;
}

void Unload(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    std::vector<GameObject*> objs;
    for (auto& o : scene->objects()) objs.push_back(o.get());
    core::TeardownObjects(objs);
    scene.reset();
}

void Build(const std::string& name) {
    auto& r = R();
    Unload(r.active);
    const SceneBuilder* builder = FindBuilder(name);
    r.active = std::make_unique<Scene>(name);
    if (!builder) {
        Log::Error("scene '" + name + "' is not registered");
        return;
    }
    core::BeginBuild();
    (*builder)();
    core::EndBuild();
}
}  // namespace

Scene::~Scene() {
    // Children before parents, so nothing points at a freed parent.
    while (!objects_.empty()) objects_.pop_back();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform.parent()) out.push_back(o.get());
    return out;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    for (auto& [n, b] : R().builders)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    R().builders.emplace_back(name, std::move(builder));
}

bool SceneManager::IsRegistered(const std::string& name) { return FindBuilder(name) != nullptr; }

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [n, b] : R().builders) out.push_back(n);
    return out;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) Log::Error("LoadScene: scene '" + name + "' is not registered");
    R().pendingLoad = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!IsRegistered(name)) Log::Error("LoadSceneAsync: scene '" + name + "' is not registered");
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    R().async = op;
    return op;
}

void SceneManager::LoadSceneNow(const std::string& name) {
    R().pendingLoad.clear();
    Build(name);
}

Scene* SceneManager::ActiveScene() {
    auto& r = R();
    if (!r.active) r.active = std::make_unique<Scene>("");
    return r.active.get();
}

std::string SceneManager::ActiveSceneName() { return R().active ? R().active->name : std::string(); }

Scene* SceneManager::PersistentScene() {
    auto& r = R();
    if (!r.persistent) r.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    return r.persistent.get();
}

Scene* SceneManager::TargetScene() { return ActiveScene(); }

void SceneManager::ProcessPending() {
    auto& r = R();
    if (r.async && !r.async->isDone) {
        // Building is synchronous, so a background load is a progress curve that
        // reaches 0.9 in a few frames and waits there for activation.
        auto op = r.async;
        op->progress = std::min(0.9f, op->progress + 0.3f);
        if (op->progress >= 0.9f && op->allowSceneActivation && r.pendingLoad.empty()) {
            r.async.reset();
            Build(op->sceneName);
            op->progress = 1.0f;
            op->isDone = true;
            return;
        }
    }
    if (!r.pendingLoad.empty()) {
        std::string name = std::move(r.pendingLoad);
        r.pendingLoad.clear();
        if (r.async && r.async->sceneName != name) r.async.reset();
        Build(name);
    }
}

void SceneManager::UnloadAll() {
    auto& r = R();
    r.pendingLoad.clear();
    r.async.reset();
    Unload(r.active);
    Unload(r.persistent);
}

void SceneManager::Reset() {
    UnloadAll();
    R().builders.clear();
}

}  // namespace engine

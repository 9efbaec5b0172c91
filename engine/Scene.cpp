#include "engine/Scene.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Internal.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct Entry {
    std::string name;
    SceneBuilder builder;
    ScenePreload preload;
};

/// The loader thread of a background load and what it has done so far.
struct Loader {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    float share = 0;  // reported by the preload
    bool done = false;
    std::string error;  // logged on the main thread

    void Run(const ScenePreload& preload) {
        thread = std::thread([this, preload] {
            std::string failure;
            try {
                preload([this](float s) {
                    std::lock_guard lock(mutex);
                    share = std::clamp(s, share, 1.0f);
                    changed.notify_all();
                });
            } catch (const std::exception& e) {
                failure = e.what();
            }
            std::lock_guard lock(mutex);
            done = true;
            error = std::move(failure);
            changed.notify_all();
        });
    }
    /// The share done, once at least `wanted` is done (or the load ends).
    float WaitFor(float wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done || share >= wanted; });
        return done ? 1.0f : share;
    }
    float Share() {
        std::lock_guard lock(mutex);
        return done ? 1.0f : share;
    }
    bool Done() {
        std::lock_guard lock(mutex);
        return done;
    }
    ~Loader() {
        if (thread.joinable()) thread.join();
        if (!error.empty()) Log::Error("scene preload failed: " + error);
    }
};

struct Registry {
    std::vector<Entry> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string pendingLoad;
    std::shared_ptr<AsyncOperation> async;
    std::unique_ptr<Loader> loader;  // of `async`, when its scene has a preload
    int asyncFrames = 0;             // frames the background load has run
    std::unique_ptr<Scene> building;  // the scene whose builder is running
    std::function<void()> built;      // SetBuiltHook
};
Registry& R() {
    static Registry r;
    return r;
}

const Entry* Find(const std::string& name) {
    for (auto& e : R().builders)
        if (e.name == name) return &e;
    return nullptr;
}

/// Ends the background load: waits for its loader, keeps no operation.
void DropAsync() {
    auto& r = R();
    r.loader.reset();
    r.async.reset();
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
    const Entry* entry = Find(name);
    r.active = std::make_unique<Scene>(name);
    if (!entry) {
        Log::Error("scene '" + name + "' is not registered");
        return;
    }
    core::BeginBuild();
    entry->builder();
    core::EndBuild();
    if (r.built) r.built();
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

void SceneManager::Register(const std::string& name, SceneBuilder builder, ScenePreload preload) {
    for (auto& e : R().builders)
        if (e.name == name) {
            e.builder = std::move(builder);
            e.preload = std::move(preload);
            return;
        }
    R().builders.push_back({name, std::move(builder), std::move(preload)});
}

bool SceneManager::IsRegistered(const std::string& name) { return Find(name) != nullptr; }

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& e : R().builders) out.push_back(e.name);
    return out;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) Log::Error("LoadScene: scene '" + name + "' is not registered");
    R().pendingLoad = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!IsRegistered(name)) Log::Error("LoadSceneAsync: scene '" + name + "' is not registered");
    auto& r = R();
    DropAsync();
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    r.async = op;
    r.asyncFrames = 0;
    if (const Entry* e = Find(name); e && e->preload) {
        r.loader = std::make_unique<Loader>();
        r.loader->Run(e->preload);
    }
    return op;
}

void SceneManager::LoadSceneNow(const std::string& name) {
    R().pendingLoad.clear();
    DropAsync();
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

void SceneManager::SetBuiltHook(std::function<void()> hook) { R().built = std::move(hook); }

void SceneManager::ProcessPending() {
    auto& r = R();
    if (r.async && !r.async->isDone) {
        // The build itself runs on this thread at activation; what a background
        // load does first is the scene's preload on the loader thread. Progress
        // reaches 0.9 when that is done and waits there for activation.
        auto op = r.async;
        ++r.asyncFrames;
        bool ready = true;
        if (!r.loader) {
            op->progress = std::min(0.9f, op->progress + 0.3f);
        } else if (loadsByFrames) {
            const float wanted = std::min(1.0f, float(r.asyncFrames) / 3);
            ready = r.loader->WaitFor(wanted >= 1 ? 2.0f : wanted) >= 1;
            op->progress = std::min(0.9f, 0.3f * float(r.asyncFrames));
        } else {
            ready = r.loader->Done();
            op->progress = 0.9f * r.loader->Share();
        }
        if (ready && op->progress >= 0.9f && op->allowSceneActivation && r.pendingLoad.empty()) {
            DropAsync();
            Build(op->sceneName);
            op->progress = 1.0f;
            op->isDone = true;
            return;
        }
    }
    if (!r.pendingLoad.empty()) {
        std::string name = std::move(r.pendingLoad);
        r.pendingLoad.clear();
        // A background load of the same scene ends with this build: its
        // operation reports done and never builds it a second time.
        if (r.async && r.async->sceneName == name) {
            r.async->progress = 1.0f;
            r.async->isDone = true;
        }
        DropAsync();
        Build(name);
    }
}

void SceneManager::UnloadAll() {
    auto& r = R();
    r.pendingLoad.clear();
    DropAsync();
    Unload(r.active);
    Unload(r.persistent);
}

void SceneManager::Reset() {
    UnloadAll();
    R().builders.clear();
}

}  // namespace engine

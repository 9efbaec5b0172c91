#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene: it owns its objects. The persistent scene holds the objects
/// moved there by DontDestroyOnLoad.
class Scene {
public:
    explicit Scene(std::string n) : name(std::move(n)) {}
    ~Scene();
    const std::string name;
    /// Every object of the scene (roots and children), in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend struct ObjectAccess;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

/// A background scene load. `progress` rises to 0.9 and holds there until
/// `allowSceneActivation` is true; the scene then becomes active at the end of
/// a frame, `progress` becomes 1 and `isDone` true.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
};

using SceneBuilder = std::function<void()>;
/// Makes a scene's heavy data (art, sounds) ahead of its build, on a loader
/// thread, so a background load does the real work before activation and the
/// build finds it ready. It reports the share done so far (0..1) through
/// `report`; it must not touch objects, scenes or the renderer.
using ScenePreload = std::function<void(const std::function<void(float)>& report)>;

/// Scenes by name. A builder creates the scene's objects with
/// GameObject::Create; their OnCreate/OnEnable run, in creation order, after
/// the builder returns.
class SceneManager {
public:
    static void Register(const std::string& name, SceneBuilder builder, ScenePreload preload = {});
    static bool IsRegistered(const std::string& name);
    /// Names in registration order.
    static std::vector<std::string> RegisteredNames();

    /// Replaces the active scene at the end of the frame.
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Unloads the active scene and builds the named one now (start-up, tests).
    static void LoadSceneNow(const std::string& name);

    static Scene* ActiveScene();
    static std::string ActiveSceneName();
    static Scene* PersistentScene();
    /// The scene that objects created now go to.
    static Scene* TargetScene();

    /// With a fixed frame time, a background load advances by frames, not by
    /// the loader's speed: its progress rises 0.3 a frame and each frame waits
    /// for the loader to have done that share, so seeded runs repeat exactly.
    /// Real-time runs switch it off and show what the loader has done.
    static inline bool loadsByFrames = true;

    /// Called once a scene has been built, before its first frame: the
    /// renderer prepares there what that frame will draw. One at a time;
    /// empty to remove.
    static void SetBuiltHook(std::function<void()> hook);

    /// Called by the frame loop: applies a pending change, advances background loads.
    static void ProcessPending();
    /// Unloads everything (active and persistent scenes) and forgets the builders.
    static void Reset();
    /// Unloads everything but keeps the builders.
    static void UnloadAll();
};

}  // namespace engine

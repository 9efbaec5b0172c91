#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Scene;
namespace core {
void HierarchyChanged();
}

/// A thing in a scene: a name, a label (tag), a transform, an active flag and
/// components. Scenes own their objects; create them with GameObject::Create.
class GameObject : public Object {
public:
    std::string name;
    std::string tag;
    Transform transform;

    /// Creates an object in the scene being built, else in the active scene.
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);
    /// Destroys at the end of the frame, or after delaySeconds of scaled time.
    static void Destroy(GameObject* obj, float delaySeconds = 0);
    static void Destroy(Component* component);
    /// Moves a root object (and its children) to the persistent scene.
    static void DontDestroyOnLoad(GameObject* obj);
    /// First active object with this name in the loaded scenes, or null.
    static GameObject* Find(const std::string& name);
    /// First object (active or not) with this name in the loaded scenes.
    static GameObject* FindIncludingInactive(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const {
        return activeGeneration_ == hierarchyGeneration_ ? activeInHierarchy_ : WorkOutActiveInHierarchy();
    }
    void SetActive(bool value);
    Scene* scene() const { return scene_; }
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(c.get())) out.push_back(t);
        return out;
    }
    /// Searches this object, then its children depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform.children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// Calls fn(T*) for each component of type T, as GetComponents would list
    /// them, without making the list (for code that runs every frame).
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(c.get())) fn(t);
    }
    /// The same over this object and its children depth-first, as GetComponentsInChildren.
    template <class T, class Fn>
    void ForEachComponentInChildren(Fn&& fn, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        ForEachComponent<T>(fn);
        for (Transform* child : transform.children())
            child->gameObject()->ForEachComponentInChildren<T>(fn, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    ~GameObject() override;

private:
    friend class Scene;
    friend class SceneManager;
    friend struct ObjectAccess;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c);
    static bool IsRemoved(const Component* c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        ForEachComponent<T>([&out](T* t) { out.push_back(t); });
        for (Transform* child : transform.children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    bool pendingBuild_ = false;  // created in a build that has not closed yet
    // activeInHierarchy as last worked out, and the hierarchy generation it
    // holds for: asked of every component several times a frame.
    mutable bool activeInHierarchy_ = false;
    mutable std::uint64_t activeGeneration_ = 0;
    bool WorkOutActiveInHierarchy() const;
    // Moved on by core::HierarchyChanged; starts above every object's
    // initial 0, so a new object works its answer out.
    static inline std::uint64_t hierarchyGeneration_ = 1;
    friend void core::HierarchyChanged();
};

/// A template: a function that builds a new object (with its children and
/// components) and returns it. Instantiate runs it.
using Template = std::function<GameObject*()>;

/// Builds a copy from a template at a position (world) and rotation (Euler
/// degrees). OnCreate/OnEnable of the new components run after the template
/// has finished building, before Instantiate returns.
GameObject* Instantiate(const Template& tmpl, Vec3 position, Vec3 eulerAngles = {}, Transform* parent = nullptr);

/// For a controller that lasts the whole run: the first live one becomes
/// `instance` and survives scene changes; a later copy destroys its own
/// object and gets false.
template <class T>
bool KeepFirstInstance(Ref<T>& instance, T* self) {
    if (instance && instance.get() != self) {
        GameObject::Destroy(self->gameObject());
        return false;
    }
    instance = self;
    GameObject::DontDestroyOnLoad(self->gameObject());
    return true;
}

}  // namespace engine

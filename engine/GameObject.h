#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Scene;
namespace core {
void HierarchyChanged();

/// A number (1, 2, ...) for each class of component an object is given, the
/// same for the whole run.
std::uint32_t NewComponentClassIndex();
template <class T>
std::uint32_t ComponentClassIndex() {
    static const std::uint32_t index = NewComponentClassIndex();
    return index;
}
/// The class index of the component (0: not known); defined in Component.h.
inline std::uint32_t ClassIndexOf(const Component* c);

/// `dynamic_cast<T*>(c)` for a component, with what it found for each class
/// of component remembered: a lookup by class runs for every component of an
/// object, many times a frame, and a failed dynamic_cast compares class names.
template <class T>
T* ComponentAs(Component* c) {
    enum : std::uint8_t { kUnknown, kNo, kStatic, kDynamic };
    static std::vector<std::uint8_t> known;  // by class index
    const std::uint32_t i = ClassIndexOf(c);
    if (i < known.size()) {
        switch (known[i]) {
            case kNo: return nullptr;
            case kStatic:
                if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
                else break;
            case kDynamic: return dynamic_cast<T*>(c);
            default: break;
        }
    }
    T* t = dynamic_cast<T*>(c);
    if (i != 0) {
        if (known.size() <= i) known.resize(i + 1, kUnknown);
        std::uint8_t answer = t ? kDynamic : kNo;
        if constexpr (std::is_base_of_v<Component, T>)
            if (t && static_cast<T*>(c) == t) answer = kStatic;
        known[i] = answer;
    }
    return t;
}
}  // namespace core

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

    /// Moves on whenever an object is made, destroyed, moved to another
    /// parent or switched on or off: what was found by walking the hierarchy
    /// holds while it stays the same.
    static std::uint64_t HierarchyGeneration() { return hierarchyGeneration_; }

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
        Attach(std::move(c), core::ComponentClassIndex<T>());
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = core::ComponentAs<T>(c.get()); t && !IsRemoved(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = core::ComponentAs<T>(c.get()); t && !IsRemoved(c.get())) out.push_back(t);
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
            if (auto* t = core::ComponentAs<T>(c.get()); t && !IsRemoved(c.get())) fn(t);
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
    void Attach(std::unique_ptr<Component> c, std::uint32_t classIndex);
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

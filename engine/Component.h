#pragma once
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class Component;
namespace core {
inline std::uint32_t ClassIndexOf(const Component* c);
}

/// A behaviour attached to a GameObject. The frame loop calls the hooks:
/// OnCreate once (when its object is first active), OnEnable/OnDisable when it
/// becomes active-and-enabled or stops being so, Start once before its first
/// Update, Update every frame, LateUpdate once the frame's updates, timed calls
/// and tweens are done, FixedUpdate every physics step, OnDestroy when
/// destroyed, OnTriggerEnter when a trigger contact begins.
class Component : public Object {
public:
    virtual ~Component();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The three per-frame hooks below, when a class leaves them as they are,
    // note so on their first call: the frame's passes skip the component for
    // that hook from then on. (A class overriding one never calls these.)
    virtual void Update() { baseUpdate_ = true; }
    /// Once a frame after every Update, routine, timed call and tween: what
    /// it sees is what this frame draws.
    virtual void LateUpdate() { baseLateUpdate_ = true; }
    virtual void FixedUpdate() { baseFixedUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider2D& /*other*/) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // --- Routines ---
    /// Runs the routine at once up to its first wait; it then resumes from the
    /// frame loop. Routines stop when the object is deactivated or destroyed
    /// (not when only the component is disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // --- Timed calls (scaled time) ---
    void Invoke(const std::string& name, std::function<void()> fn, float delaySeconds);
    void InvokeRepeating(const std::string& name, std::function<void()> fn, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

private:
    friend class GameObject;
    friend struct ComponentAccess;
    friend std::uint32_t core::ClassIndexOf(const Component* c);
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate ran
    bool started_ = false;   // Start ran
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool baseUpdate_ = false, baseLateUpdate_ = false, baseFixedUpdate_ = false;  // the hook is the no-op above
    std::uint64_t order_ = 0;  // creation order
    std::uint32_t classIndex_ = 0;  // core::ComponentClassIndex of its class
    std::uint8_t inPasses_ = 0;     // bit per core::Pass: listed for that pass
};

}  // namespace engine

#include "engine/GameObject.h"

inline std::uint32_t engine::core::ClassIndexOf(const Component* c) { return c->classIndex_; }

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

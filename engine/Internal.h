#pragma once
// Engine-private bookkeeping shared by the core's .cpp files. Game code never
// includes this.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

struct ComponentAccess {
    static bool& created(Component* c) { return c->created_; }
    static bool& started(Component* c) { return c->started_; }
    static bool& enabledCalled(Component* c) { return c->enabledCalled_; }
    static bool& destroyed(Component* c) { return c->destroyed_; }
    static std::uint64_t& order(Component* c) { return c->order_; }
    static std::uint8_t& inPasses(Component* c) { return c->inPasses_; }
    static bool baseUpdate(const Component* c) { return c->baseUpdate_; }
    static bool baseLateUpdate(const Component* c) { return c->baseLateUpdate_; }
    static bool baseFixedUpdate(const Component* c) { return c->baseFixedUpdate_; }
    static void SetOwner(Component* c, GameObject* go) { c->gameObject_ = go; }
    static void MarkDead(Component* c) { c->MarkDead(); }
};

struct ObjectAccess {
    static void MarkDead(GameObject* go) { go->MarkDead(); }
    static bool& destroyQueued(GameObject* go) { return go->destroyQueued_; }
    static bool& pendingBuild(GameObject* go) { return go->pendingBuild_; }
    static Scene*& scene(GameObject* go) { return go->scene_; }
    static std::vector<std::unique_ptr<Component>>& components(GameObject* go) { return go->components_; }
    static GameObject* NewObject() { return new GameObject(); }
    static std::vector<std::unique_ptr<GameObject>>& objects(Scene* s);
    static void DetachFromParent(Transform& t);
};

namespace core {
/// Removes what destroyed components left in the pass lists.
void CompactComponents();

/// The frame's passes over the components. Each keeps, in creation order,
/// the components that may take part: every one that is active and enabled
/// and not known to pass it by (started, for Start; the engine's no-op, for
/// the others). Refresh lists a component again when it becomes active and
/// enabled, a pass drops those it finds switched off, and a destroyed one
/// leaves at once. A pass calls `call` for each that is active and enabled
/// when its turn comes, as a walk over every component would: one switched
/// on during the pass later in creation order is called in it, one made
/// during the pass is not.
enum class Pass : std::uint8_t { Start, Fixed, Update, Late };
void RunPass(Pass pass, void (*call)(Component*));
/// How many components a pass has listed (tests).
std::size_t PassListSize(Pass pass);
/// Takes a component out of every pass list (destroyed, or freed).
void Delist(Component* c);

/// Runs OnCreate / OnEnable / OnDisable as the component's state requires.
void Refresh(Component* c);
/// Refresh of every component of an object and its descendants; stops the
/// routines and timed calls of those that became inactive.
void RefreshTree(GameObject* go);
/// Called by everything that can change an object's activeInHierarchy (its
/// own or an ancestor's active flag, a parent, a death): every object's kept
/// answer is stale from then on.
void HierarchyChanged();

/// Build scopes: objects created inside one get their hooks when it closes.
void BeginBuild();
void EndBuild();
bool Building();
void AddPending(GameObject* go);

/// Destroys an object and its children now (disable and destroy hooks, then freed).
void DestroyNow(GameObject* go);
/// Runs the hooks of a whole scene's teardown (used by scene unload): every
/// OnDisable, then every OnDestroy, then marks everything dead.
void TeardownObjects(const std::vector<GameObject*>& objects);
void ProcessDestroyQueue();
void QueueDestroy(GameObject* go);
void QueueDelayedDestroy(GameObject* go, float delay);
void QueueDestroyComponent(Component* c);

// Routines and timed calls.
void StopRoutinesOf(Component* c);
void CancelInvokesOf(Component* c);
void ResumeFrameRoutines();
void ResumeFixedStepRoutines();
void RunInvokes();
void RunDelayedDestroys();
void ResetScheduler();
std::size_t RunningRoutineCount();
}  // namespace core

}  // namespace engine

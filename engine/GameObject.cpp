/*
 * Runs the life of game objects and components: creation, activation, the per-frame pass lists and
 * destruction. Attach and SetEnabled hand a component to Refresh, which lists it for its passes
 * and calls OnCreate, OnEnable or OnDisable as its state requires; SetActive does the same for a
 * whole tree. RunPass later walks one list in creation order and drops entries that no longer
 * belong. While a build is open, hooks of the objects made in it wait for EndBuild. Destruction is
 * queued and carried out by ProcessDestroyQueue, so callers can go on using an object until then.
 * References held across hooks are Refs, because a hook may destroy what comes next.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/Component.h"
#include "engine/Internal.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// The last order number given out. Attach raises it before use, so the first component gets 1 and
// a larger number means a later one.
std::uint64_t gComponentOrder = 0;
// Nesting depth of BeginBuild/EndBuild; hooks are released when it returns to 0.
int gBuildDepth = 0;
std::vector<Ref<GameObject>> gPending;
std::vector<Ref<GameObject>> gDestroyQueue;
std::vector<Ref<Component>> gComponentDestroyQueue;

// --- The frame's pass lists (see core::RunPass) ---

struct PassEntry {
    std::uint64_t order;  // kept when the component leaves, so the list stays sorted
    Component* component;
};
// Entries stay sorted by order, holes included, which the binary search in LowerBound depends on.
// The cursor is -1 outside a pass.
struct PassList {
    std::vector<PassEntry> entries;
    std::ptrdiff_t cursor = -1;  // the entry being called, during the pass
    bool holes = false;          // entries left null, to be removed after the pass
};
constexpr int kPasses = 4;
PassList gPassLists[kPasses];

// One bit per pass in a component's inPasses mask: the pass with index 2 gives 4.
std::uint8_t Bit(core::Pass p) { return std::uint8_t(1u << int(p)); }

// The component takes no part in the pass whatever its state.
bool PassesBy(core::Pass p, const Component* c) {
    switch (p) {
        case core::Pass::Start: return ComponentAccess::started(const_cast<Component*>(c));
        case core::Pass::Fixed: return ComponentAccess::baseFixedUpdate(c);
        case core::Pass::Update: return ComponentAccess::baseUpdate(c);
        case core::Pass::Late: return ComponentAccess::baseLateUpdate(c);
    }
    return true;
}

auto LowerBound(PassList& list, std::uint64_t order) {
    return std::lower_bound(list.entries.begin(), list.entries.end(), order,
                            [](const PassEntry& e, std::uint64_t o) { return e.order < o; });
}

// Keeps the list sorted. With orders 3, 7, 9 and the cursor at 1 (calling 7), inserting 5 lands at
// index 1 and moves the cursor to 2, still on 7; otherwise 7 would be called twice. A component
// relisted before its old hole is swept shares that hole's order, so two entries can have the same
// order.
void Insert(core::Pass p, Component* c) {
    PassList& list = gPassLists[int(p)];
    const std::uint64_t order = ComponentAccess::order(c);
    // Nearly always the newest component, at the end.
    auto at = list.entries.empty() || list.entries.back().order < order ? list.entries.end() : LowerBound(list, order);
    const std::ptrdiff_t index = at - list.entries.begin();
    list.entries.insert(at, {order, c});
    if (list.cursor >= 0 && index <= list.cursor) ++list.cursor;  // the pass stays on the one it is calling
    ComponentAccess::inPasses(c) |= Bit(p);
}

// Lists the component for every pass it may take part in, when it is active and enabled.
void Enlist(Component* c) {
    // An inactive component is not taken off here; RunPass drops it when it next reaches the
    // entry.
    if (!c->isActiveAndEnabled()) return;
    for (int i = 0; i < kPasses; ++i) {
        const auto p = core::Pass(i);
        if (!(ComponentAccess::inPasses(c) & Bit(p)) && !PassesBy(p, c)) Insert(p, c);
    }
}

void RemoveHoles(PassList& list) {
    // Erasing shifts indexes, so the sweep waits while a pass holds a cursor into the list.
    if (!list.holes || list.cursor >= 0) return;
    std::erase_if(list.entries, [](const PassEntry& e) { return e.component == nullptr; });
    list.holes = false;
}
}  // namespace

// --- Component ---

Component::~Component() {
    // Without this a pass list could keep a pointer to freed memory.
    if (inPasses_) core::Delist(this);
}

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    core::Refresh(this);
}

// --- Core bookkeeping ---

namespace core {

// Makes every cached activeInHierarchy answer stale at once, as each is stored with the generation
// it was worked out for.
void HierarchyChanged() { ++GameObject::hierarchyGeneration_; }

std::uint32_t NewComponentClassIndex() {
    static std::uint32_t last = 0;
    return ++last;
}

void CompactComponents() {
    for (PassList& list : gPassLists) RemoveHoles(list);
}

// Goes by index, since a call may insert entries and reallocate the vector. The list has a single
// cursor, so a call must not run the same pass again.
void RunPass(Pass pass, void (*call)(Component*)) {
    PassList& list = gPassLists[int(pass)];
    const std::uint64_t newest = gComponentOrder;  // components made during the pass wait for the next one
    for (list.cursor = 0; std::size_t(list.cursor) < list.entries.size(); ++list.cursor) {
        PassEntry& e = list.entries[std::size_t(list.cursor)];
        // The list is sorted, so the first entry above the limit ends the pass. If newest was 9, a
        // component made during the pass has order 10 and stops the loop here.
        if (e.order > newest) break;
        Component* c = e.component;
        if (!c) continue;
        if (PassesBy(pass, c) || !c->isActiveAndEnabled()) {
            // Leaves a hole instead of erasing, so the indexes hold. Clearing the bit lets Enlist
            // insert the component again when it is switched back on.
            e.component = nullptr;
            ComponentAccess::inPasses(c) &= std::uint8_t(~Bit(pass));
            list.holes = true;
            continue;
        }
        call(c);  // may list others, which moves the entries
    }
    list.cursor = -1;
    RemoveHoles(list);
}

std::size_t PassListSize(Pass pass) {
    std::size_t n = 0;
    for (const PassEntry& e : gPassLists[int(pass)].entries) n += e.component != nullptr;
    return n;
}

// Nulls the entries without erasing, so it may be called in the middle of a pass. The inner loop
// covers all entries with this order, because a hole left earlier can stand beside the live one.
void Delist(Component* c) {
    for (int i = 0; i < kPasses; ++i) {
        const auto p = Pass(i);
        if (!(ComponentAccess::inPasses(c) & Bit(p))) continue;
        PassList& list = gPassLists[i];
        for (auto it = LowerBound(list, ComponentAccess::order(c));
             it != list.entries.end() && it->order == ComponentAccess::order(c); ++it)
            if (it->component == c) {
                it->component = nullptr;
                list.holes = true;
            }
    }
    ComponentAccess::inPasses(c) = 0;
}

// Ancestors count too: a component added to an older object waits if that object now hangs under
// one still being built.
static bool IsPending(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->transform.parent() ? g->transform.parent()->gameObject() : nullptr)
        if (ObjectAccess::pendingBuild(const_cast<GameObject*>(g))) return true;
    return false;
}

void Refresh(Component* c) {
    // Every change that can switch a component on comes through here.
    Enlist(c);
    if (ComponentAccess::destroyed(c)) return;
    GameObject* go = c->gameObject();
    if (!go || !go->IsAlive()) return;
    bool activeObj = go->activeInHierarchy();
    // Applies to active objects; one switched off during a build still goes on to the OnDisable
    // branch below.
    if (activeObj && gBuildDepth > 0 && IsPending(go)) return;  // hooks run when the build closes
    // Asks for an active object, not an enabled component: a disabled component still gets
    // OnCreate, while one on an inactive object waits for its first activation.
    if (activeObj && !ComponentAccess::created(c)) {
        // Each flag is set before its hook, so a hook that leads back into Refresh does not run
        // twice.
        ComponentAccess::created(c) = true;
        c->OnCreate();
        if (ComponentAccess::destroyed(c)) return;
    }
    // Worked out afresh, since OnCreate may have disabled the component or switched off its
    // object.
    bool live = c->isActiveAndEnabled() && ComponentAccess::created(c);
    if (live && !ComponentAccess::enabledCalled(c)) {
        ComponentAccess::enabledCalled(c) = true;
        c->OnEnable();
    } else if (!live && ComponentAccess::enabledCalled(c)) {
        ComponentAccess::enabledCalled(c) = false;
        c->OnDisable();
    }
}

// Lists parents before their children; DestroyNow relies on this when it walks the list backwards.
static void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform.children()) CollectTree(t->gameObject(), out);
}

void RefreshTree(GameObject* go) {
    // Lists kept from call to call, so that switching an object on or off
    // makes none; taken while in use, as the hooks may switch others.
    static std::vector<GameObject*> spareTree;
    static std::vector<Ref<Component>> spareComps;
    // A nested call finds the spare lists moved away and fills its own, leaving the outer loop's
    // lists intact.
    std::vector<GameObject*> tree = std::move(spareTree);
    std::vector<Ref<Component>> comps = std::move(spareComps);
    tree.clear();
    comps.clear();
    CollectTree(go, tree);
    for (GameObject* g : tree)
        for (auto& c : g->components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        Refresh(c);
        // Tests the object, not the component: disabling a component alone goes through Refresh
        // and leaves its routines running.
        if (c->IsAlive() && c->gameObject() && !c->gameObject()->activeInHierarchy()) {
            // Deactivation stops the object's routines and timed calls.
            StopRoutinesOf(c);
            CancelInvokesOf(c);
        }
    }
    tree.clear();
    comps.clear();
    spareTree = std::move(tree);
    spareComps = std::move(comps);
}

void BeginBuild() { ++gBuildDepth; }

void EndBuild() {
    assert(gBuildDepth > 0 && "EndBuild without BeginBuild");
    // An inner build returns here (depth 2 to 1), so its objects wait for the outermost one to
    // close.
    if (--gBuildDepth > 0) return;
    std::vector<Ref<GameObject>> pending;
    // Taken out first, because a hook run below may open a new build and add to gPending.
    pending.swap(gPending);
    // All flags are cleared before any hook runs; otherwise IsPending would hold back components
    // under a parent not yet reached.
    for (auto& r : pending)
        if (GameObject* go = r.get()) ObjectAccess::pendingBuild(go) = false;
    std::vector<Ref<Component>> comps;
    for (auto& r : pending)
        if (GameObject* go = r.get())
            for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) Refresh(c);
}

bool Building() { return gBuildDepth > 0; }

void AddPending(GameObject* go) {
    ObjectAccess::pendingBuild(go) = true;
    gPending.emplace_back(go);
}

static void RemoveFromScene(GameObject* go) {
    Scene* s = ObjectAccess::scene(go);
    if (!s) return;
    auto& objs = ObjectAccess::objects(s);
    // From the end: what is destroyed is most often what was made last (balls, bursts).
    auto rit = std::find_if(objs.rbegin(), objs.rend(), [go](auto& p) { return p.get() == go; });
    if (rit != objs.rend()) {
        // A reverse iterator's base() is one past its element, so the step forward gives the
        // forward iterator to the same element.
        auto it = std::next(rit).base();
        // Taken out of the vector before it is freed, so the destructor runs with the scene's list
        // already closed up.
        std::unique_ptr<GameObject> holder = std::move(*it);
        objs.erase(it);
        holder.reset();
    }
}

// Works in rounds over the whole set: every OnDisable, then every OnDestroy, then marking dead.
// Hooks can thus still reach the other objects of the set. It frees nothing; the caller does that.
void TeardownObjects(const std::vector<GameObject*>& objects) {
    std::vector<Ref<Component>> comps;
    for (GameObject* go : objects)
        for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || ComponentAccess::destroyed(c)) continue;
        if (ComponentAccess::enabledCalled(c)) {
            ComponentAccess::enabledCalled(c) = false;
            c->OnDisable();
        }
    }
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || ComponentAccess::destroyed(c)) continue;
        // Set before OnDestroy, so component lookups made from the hooks already skip this one.
        ComponentAccess::destroyed(c) = true;
        StopRoutinesOf(c);
        CancelInvokesOf(c);
        if (ComponentAccess::created(c)) c->OnDestroy();
    }
    for (auto& r : comps) {
        if (Component* c = r.get()) {
            // Repeated because an OnDestroy hook may have started routines or timed calls after
            // the first stop.
            StopRoutinesOf(c);
            CancelInvokesOf(c);
            Delist(c);
            ComponentAccess::MarkDead(c);
        }
    }
    for (GameObject* go : objects) ObjectAccess::MarkDead(go);
    HierarchyChanged();
}

void DestroyNow(GameObject* go) {
    if (!go || !go->IsAlive()) return;
    std::vector<GameObject*> tree;
    CollectTree(go, tree);
    TeardownObjects(tree);
    ObjectAccess::DetachFromParent(go->transform);
    // Children first, so no parent is freed while a child points at it.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) RemoveFromScene(*it);
}

void QueueDestroy(GameObject* go) {
    // The flag keeps an object queued twice in one frame from being entered twice.
    if (!go || !go->IsAlive() || ObjectAccess::destroyQueued(go)) return;
    ObjectAccess::destroyQueued(go) = true;
    gDestroyQueue.emplace_back(go);
}

void QueueDestroyComponent(Component* c) {
    if (c && c->IsAlive()) gComponentDestroyQueue.emplace_back(c);
}

// Hooks may queue more while a batch runs, so each batch is moved out and the loop repeats until
// the queue stays empty. Components go before objects; a component queued during the object loop
// waits for the next call.
void ProcessDestroyQueue() {
    while (!gComponentDestroyQueue.empty()) {
        auto queue = std::move(gComponentDestroyQueue);
        gComponentDestroyQueue.clear();
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            GameObject* go = c->gameObject();
            if (ComponentAccess::enabledCalled(c)) {
                ComponentAccess::enabledCalled(c) = false;
                c->OnDisable();
            }
            ComponentAccess::destroyed(c) = true;
            StopRoutinesOf(c);
            CancelInvokesOf(c);
            if (ComponentAccess::created(c)) c->OnDestroy();
            Delist(c);
            auto& list = ObjectAccess::components(go);
            auto ci = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (ci != list.end()) list.erase(ci);
        }
    }
    while (!gDestroyQueue.empty()) {
        auto queue = std::move(gDestroyQueue);
        gDestroyQueue.clear();
        for (auto& r : queue)
            if (GameObject* go = r.get()) DestroyNow(go);
    }
}

}  // namespace core

// --- GameObject ---

std::vector<std::unique_ptr<GameObject>>& ObjectAccess::objects(Scene* s) { return s->objects_; }

// Unlinks just this transform; links below it stay. Requires the parent's children to contain it,
// as Create sets both sides.
void ObjectAccess::DetachFromParent(Transform& t) {
    if (Transform* p = t.parent_) {
        auto& sib = p->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &t));
        t.parent_ = nullptr;
        core::HierarchyChanged();
    }
}

GameObject::~GameObject() {
    // Components go first: their destructors may still look at the object.
    components_.clear();
    core::HierarchyChanged();
}

// Asks the parent through its own cache, so after a change a chain is climbed once and siblings
// reuse the parent's answer. A dead object counts as inactive.
bool GameObject::WorkOutActiveInHierarchy() const {
    bool active = activeSelf_ && IsAlive();
    if (active)
        if (Transform* p = transform.parent(); p && p->gameObject()) active = p->gameObject()->activeInHierarchy();
    activeInHierarchy_ = active;
    activeGeneration_ = hierarchyGeneration_;
    return active;
}

void GameObject::SetActive(bool value) {
    if (!IsAlive() || activeSelf_ == value) return;
    activeSelf_ = value;
    // Must precede RefreshTree, which would otherwise read the cached state from before the
    // switch.
    core::HierarchyChanged();
    core::RefreshTree(this);
}

bool GameObject::IsRemoved(const Component* c) { return !c->IsAlive() || ComponentAccess::destroyed(const_cast<Component*>(c)); }

// Owner, order and the place in components_ are set before Refresh, which needs the first two and
// may run OnCreate at once, where the component must already be findable on its object.
void GameObject::Attach(std::unique_ptr<Component> c, std::uint32_t classIndex) {
    Component* raw = c.get();
    ComponentAccess::SetOwner(raw, this);
    raw->classIndex_ = classIndex;
    ComponentAccess::order(raw) = ++gComponentOrder;
    components_.push_back(std::move(c));
    core::Refresh(raw);
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    // A child joins its parent's scene, even when another scene is the target.
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::TargetScene();
    GameObject* go = ObjectAccess::NewObject();
    go->name = name;
    go->transform.owner_ = go;
    go->scene_ = scene;
    scene->objects_.emplace_back(go);
    if (parent) {
        go->transform.parent_ = parent;
        parent->children_.push_back(&go->transform);
    }
    core::HierarchyChanged();
    // Marked before the caller can add components, so their hooks wait for the build to close.
    if (core::Building()) core::AddPending(go);
    return go;
}

void GameObject::Destroy(GameObject* obj, float delaySeconds) {
    if (!obj) return;
    // A zero or negative delay goes straight to the ordinary queue.
    if (delaySeconds > 0) core::QueueDelayedDestroy(obj, delaySeconds);
    else core::QueueDestroy(obj);
}

void GameObject::Destroy(Component* component) { core::QueueDestroyComponent(component); }

// The scene's list holds each object of a tree separately, so children are moved one by one.
// Ownership changes hands but addresses do not, so pointers to the objects stay valid.
static void MoveTree(GameObject* go, Scene* from, Scene* to) {
    auto& objs = ObjectAccess::objects(from);
    auto it = std::find_if(objs.begin(), objs.end(), [go](auto& p) { return p.get() == go; });
    if (it != objs.end()) {
        ObjectAccess::objects(to).push_back(std::move(*it));
        objs.erase(it);
    }
    ObjectAccess::scene(go) = to;
    for (Transform* t : go->transform.children()) MoveTree(t->gameObject(), from, to);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    // Climbs to the root, so passing a child moves the whole tree it belongs to.
    GameObject* root = obj;
    while (root->transform.parent()) root = root->transform.parent()->gameObject();
    Scene* persistent = SceneManager::PersistentScene();
    if (root->scene_ == persistent) return;
    MoveTree(root, root->scene_, persistent);
}

// The active scene is searched before the persistent one, each in list order, so the first match
// wins when names repeat.
static GameObject* FindBy(const std::function<bool(GameObject*)>& match) {
    for (Scene* s : {SceneManager::ActiveScene(), SceneManager::PersistentScene()}) {
        if (!s) continue;
        for (auto& o : s->objects())
            if (o->IsAlive() && match(o.get())) return o.get();
    }
    return nullptr;
}

GameObject* GameObject::Find(const std::string& name) {
    return FindBy([&](GameObject* g) { return g->name == name && g->activeInHierarchy(); });
}

GameObject* GameObject::FindIncludingInactive(const std::string& name) {
    return FindBy([&](GameObject* g) { return g->name == name; });
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return FindBy([&](GameObject* g) { return g->tag == tag && g->activeInHierarchy(); });
}

GameObject* Instantiate(const Template& tmpl, Vec3 position, Vec3 eulerAngles, Transform* parent) {
    assert(tmpl && "Instantiate needs a template; did the scene set it?");
    // Holds back the hooks until the object is parented and placed, so OnCreate sees its final
    // position.
    core::BeginBuild();
    GameObject* go = tmpl();
    if (go) {
        // Parented before SetPosition, because a world position has to be worked out against the
        // final parent.
        if (parent && go->transform.parent() != parent) go->transform.SetParent(parent, false);
        go->transform.SetPosition(position);
        go->transform.localEulerAngles = eulerAngles;
    }
    // Also reached when the template returned null, to keep the depth balanced.
    core::EndBuild();
    // Hooks run by EndBuild may have destroyed the object already; the caller then gets null.
    return go && go->IsAlive() ? go : nullptr;
}

}  // namespace engine

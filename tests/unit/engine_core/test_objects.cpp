// The object model and the frame: hook order, routines, timed calls, scenes,
// weak handles, time and input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Internal.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Values.h"
#include "engine/ValuesPublisher.h"

using namespace engine;

namespace {

// Hooks append here in the order they run, and tests compare the whole vector, so a missing, extra
// or misplaced hook fails the check. Tests clear it just before the part they measure.
std::vector<std::string> gLog;

// Logs its hooks under its id, except FixedUpdate, which is only counted so that the number of
// fixed steps in a frame cannot disturb an expected log. It has no LateUpdate, and
// PassesListOnlyComponentsThatMayTakePart counts on that.
class Recorder : public Component {
public:
    // Empty until Make fills it in after AddComponent returns, so a hook that ran inside
    // AddComponent would log a bare ".create" or ".enable". Tests that check those first hooks
    // therefore create the object inside a scene builder.
    std::string id;
    void OnCreate() override { gLog.push_back(id + ".create"); }
    void OnEnable() override { gLog.push_back(id + ".enable"); }
    void Start() override { gLog.push_back(id + ".start"); }
    void Update() override { gLog.push_back(id + ".update"); }
    void FixedUpdate() override { ++fixedSteps; }
    void OnDisable() override { gLog.push_back(id + ".disable"); }
    void OnDestroy() override { gLog.push_back(id + ".destroy"); }
    int fixedSteps = 0;
};

// Without a parent the object goes to the root. The pointer is a plain borrowed one: tests end the
// object through GameObject::Destroy, a scene change or Engine::Reset, and do not delete it.
Recorder* Make(const std::string& id, Transform* parent = nullptr) {
    auto* go = GameObject::Create(id, parent);
    auto* r = go->AddComponent<Recorder>();
    r->id = id;
    return r;
}

class EngineTest : public ::testing::Test {
protected:
    // The reset comes before the clear, so that anything logged by hooks of objects left over from
    // earlier is wiped as well.
    void SetUp() override {
        Engine::Reset(true);
        gLog.clear();
    }
    // Some tests end with changed engine settings: FixedStepsFollowTheAccumulator leaves timeScale
    // at 0 and the snap tests leave their own fixedDeltaTime. When tests share a process, the next
    // one relies on the reset to put these back.
    void TearDown() override { Engine::Reset(true); }
    // 1/60 has no exact binary form, so sums of many frames drift slightly. Tests that run for a
    // length of time choose limits away from a frame boundary or allow a tolerance.
    static constexpr float dt = 1.0f / 60.0f;
};

}  // namespace

TEST_F(EngineTest, SceneBuildRunsCreateAndEnableInCreationOrderAfterTheBuilder) {
    SceneManager::Register("A", [] {
        Make("a");
        auto* b = Make("b");
        gLog.push_back("builder-end");
        // b is already active, so this call must change nothing. If it ran the hooks early,
        // b.create would come before a.create in the log.
        b->gameObject()->SetActive(true);
        auto* hidden = Make("hidden");
        hidden->gameObject()->SetActive(false);
    });
    SceneManager::LoadSceneNow("A");
    // Create and enable come in pairs, object by object, rather than all creates followed by all
    // enables. The hidden object was switched off before the builder returned, so it gets neither.
    EXPECT_EQ(gLog, (std::vector<std::string>{"builder-end", "a.create", "a.enable", "b.create", "b.enable"}));
    gLog.clear();
    Engine::Frame(dt);
    // Start has a pass of its own ahead of Update: b has started before a gets its first update.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
}

TEST_F(EngineTest, ActivationRunsEnableDisableAndCreateOnlyOnce) {
    auto* parent = Make("p");
    auto* child = Make("c", parent->transform());
    // Both own flags are now off. Switching the child back on changes only its own flag, and the
    // hooks wait until the parent is on too.
    child->gameObject()->SetActive(false);
    parent->gameObject()->SetActive(false);
    gLog.clear();
    child->gameObject()->SetActive(true);  // parent still inactive: nothing
    EXPECT_TRUE(gLog.empty());
    parent->gameObject()->SetActive(true);
    // One call on the parent reaches the child, parent first. No create appears, because both were
    // active when made and had their create before the log was cleared.
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.enable", "c.enable"}));
    gLog.clear();
    parent->gameObject()->SetActive(false);
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.disable", "c.disable"}));
}

// The answer is kept between changes, so every kind of change above an
// object must show at once, each asked right after the one before.
TEST_F(EngineTest, ActiveInHierarchyFollowsEveryChangeAboveTheObject) {
    auto* top = Make("top");
    auto* mid = Make("mid", top->transform());
    auto* leaf = Make("leaf", mid->transform());
    auto* other = Make("other");
    GameObject* g = leaf->gameObject();
    // One change and the answer expected straight after it. The text in what names the failing
    // step.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool leafActive;
    };
    // Each step starts from the state the previous one left, so the order matters. For example,
    // "mid off" stays in force while the leaf is moved elsewhere, which is why moving it back
    // under mid gives false, and "mid on" then makes it true without touching the leaf.
    const std::vector<Step> steps = {
        {"start", [] {}, true},
        {"top off", [&] { top->gameObject()->SetActive(false); }, false},
        {"top on", [&] { top->gameObject()->SetActive(true); }, true},
        {"mid off", [&] { mid->gameObject()->SetActive(false); }, false},
        {"leaf moved to an active parent", [&] { g->transform.SetParent(other->transform()); }, true},
        {"that parent off", [&] { other->gameObject()->SetActive(false); }, false},
        {"leaf to the root", [&] { g->transform.SetParent(nullptr); }, true},
        {"leaf back under the inactive mid", [&] { g->transform.SetParent(mid->transform()); }, false},
        {"mid on", [&] { mid->gameObject()->SetActive(true); }, true},
        {"leaf off", [&] { g->SetActive(false); }, false},
        {"leaf on", [&] { g->SetActive(true); }, true},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(g->activeInHierarchy(), s.leafActive) << s.what;
        // The component's answer is asked as well, since it has to follow the object's state and
        // its own enabled flag was never changed here.
        EXPECT_EQ(leaf->isActiveAndEnabled(), s.leafActive) << s.what;
    }
}

TEST_F(EngineTest, AnObjectSwitchedOffAboveDuringTheFrameGetsNoUpdateFromThenOn) {
    // With no target it does nothing, so the first frame can run everyone's Start and leave a log
    // to clear before the switch is tried.
    struct Switcher : Component {
        GameObject* target = nullptr;
        void Update() override {
            if (target) target->SetActive(false);
        }
    };
    // Made first so that its Update comes before those of p and c. Created after them, it would
    // switch them off only once they had been updated.
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    auto* parent = Make("p");
    Make("c", parent->transform());
    Make("after");
    Engine::Frame(dt);
    gLog.clear();
    switcher->target = parent->gameObject();
    Engine::Frame(dt);
    // The disable hooks run inside the switcher's Update, parent before child, and neither object
    // is updated later in that pass. The unrelated object behind them still gets its turn.
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.disable", "c.disable", "after.update"}));
}

// The frame's passes skip a hook a class leaves as the engine's no-op, and
// only that one: each hook a class (or a class it derives from) overrides
// runs every frame.
TEST_F(EngineTest, EveryOverriddenHookRunsEveryFrameWhateverTheOthersDo) {
    struct OnlyLate : Component {
        int late = 0;
        void LateUpdate() override { ++late; }
    };
    struct Counting : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    // Overrides only FixedUpdate and inherits Update from Counting. A check that looked just at
    // the most derived class would wrongly skip the inherited Update.
    struct DerivedCounting : Counting {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto* go = GameObject::Create("hooks");
    auto* onlyLate = go->AddComponent<OnlyLate>();
    auto* derived = go->AddComponent<DerivedCounting>();
    // Five frames make about 0.083 s. With the default step of 0.02 s that is roughly four fixed
    // steps, so the fixed count is only checked to be above zero while the other two must match
    // the frames.
    for (int i = 0; i < 5; ++i) Engine::Frame(dt);
    EXPECT_EQ(onlyLate->late, 5);
    EXPECT_EQ(derived->updates, 5);
    EXPECT_GT(derived->fixed, 0);
    // Switched off and on again, it is back in every pass.
    go->SetActive(false);
    // This frame must not count: five frames before, none here and one after switching on again
    // gives the 6 expected below.
    Engine::Frame(dt);
    go->SetActive(true);
    Engine::Frame(dt);
    EXPECT_EQ(onlyLate->late, 6);
    EXPECT_EQ(derived->updates, 6);
}

// What one component's Update does to others in the same pass: a component
// switched on later in creation order is updated in this pass, one earlier
// only from the next frame, one made in the pass starts in the next frame,
// and every component keeps its place in creation order however often it is
// switched off and on.
TEST_F(EngineTest, ChangesDuringAPassFollowCreationOrder) {
    // Logs start, update and late update, and can run one action in the middle of its own Update.
    // That lets a test change other objects while the update pass is under way.
    struct Actor : Component {
        std::string id;
        std::function<void()> onUpdate;
        void Start() override { gLog.push_back(id + ".start"); }
        void Update() override {
            gLog.push_back(id + ".update");
            // The exchange empties onUpdate before the call, so the action runs once and does not
            // repeat in the following frame. The function being run is a temporary, so it stays
            // alive even if the action assigns onUpdate again.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
        void LateUpdate() override { gLog.push_back(id + ".late"); }
    };
    auto make = [](const std::string& id) {
        auto* a = GameObject::Create(id)->AddComponent<Actor>();
        a->id = id;
        return a;
    };
    // frame is the log of the frame in which b acts and next that of the frame after it, which
    // shows whether the change has settled.
    struct Case {
        const char* what;
        // May be empty, and the loop checks for that. duringB is called without a check, so each
        // case has to supply one.
        std::function<void(Actor* a, Actor* b, Actor* c)> arrange;  // before the frame
        std::function<void(Actor* a, Actor* b, Actor* c)> duringB;  // in b's Update
        std::vector<std::string> frame, next;
    };
    auto off = [](Actor* x) { x->gameObject()->SetActive(false); };
    auto on = [](Actor* x) { x->gameObject()->SetActive(true); };
    // The update and late passes are judged separately. When b switches on the earlier a, the
    // update pass is already past a's place, so a.update is missing, but the late pass has not
    // begun and a.late appears. When b switches itself off, b.update is already logged and only
    // b.late drops out.
    const std::vector<Case> cases = {
        {"a later one switched on", [&](Actor*, Actor*, Actor* c) { off(c); }, [&](Actor*, Actor*, Actor* c) { on(c); },
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"},
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
        {"an earlier one switched on", [&](Actor* a, Actor*, Actor*) { off(a); }, [&](Actor* a, Actor*, Actor*) { on(a); },
         {"b.update", "c.update", "a.late", "b.late", "c.late"},
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
        {"a later one switched off", {}, [&](Actor*, Actor*, Actor* c) { off(c); },
         {"a.update", "b.update", "a.late", "b.late"}, {"a.update", "b.update", "a.late", "b.late"}},
        {"a later one off and on again", {}, [&](Actor*, Actor*, Actor* c) { off(c), on(c); },
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"},
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
        {"an earlier one off and on again", {}, [&](Actor* a, Actor*, Actor*) { off(a), on(a); },
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"},
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
        {"a later component disabled, enabled again",
         {}, [&](Actor*, Actor*, Actor* c) { c->SetEnabled(false), c->SetEnabled(true); },
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"},
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"}},
        {"one made in the pass", {}, [&](Actor*, Actor*, Actor*) { make("d"); },
         {"a.update", "b.update", "c.update", "a.late", "b.late", "c.late"},
         {"d.start", "a.update", "b.update", "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"}},
        {"the one updating switched off", {}, [&](Actor*, Actor* b, Actor*) { off(b); },
         {"a.update", "b.update", "c.update", "a.late", "c.late"}, {"a.update", "c.update", "a.late", "c.late"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts with an empty engine, since the one before leaves objects behind, in
        // one case an extra "d". The pointers a, b and c are made anew for the same reason.
        Engine::Reset(true);
        Actor* a = make("a");
        Actor* b = make("b");
        Actor* c = make("c");
        Engine::Frame(dt);  // everyone started
        // Switched off and on a few frames before: the place in creation order stays.
        off(a), off(c);
        Engine::Frame(dt);
        // Switched on in the reverse of creation order. A list that simply appended whatever
        // became active would now update c before a, and each expected log would show it.
        on(c), on(a);
        Engine::Frame(dt);
        if (k.arrange) k.arrange(a, b, c);
        // Lets what arrange did settle for a full frame. The action is attached only afterwards,
        // so it falls in the frame that is logged.
        Engine::Frame(dt);
        b->onUpdate = [&] { k.duringB(a, b, c); };
        gLog.clear();
        Engine::Frame(dt);
        EXPECT_EQ(gLog, k.frame);
        gLog.clear();
        Engine::Frame(dt);
        EXPECT_EQ(gLog, k.next);
    }

    // Made by a Start: it starts in the next frame, not in this pass.
    Engine::Reset(true);
    // Creates an object while the start pass is running. The new component gets neither Start nor
    // Update in that frame, as an update before its Start would break the order components rely
    // on.
    struct Maker : Component {
        void Start() override {
            gLog.push_back("maker.start");
            auto* made = GameObject::Create("made")->AddComponent<Actor>();
            made->id = "made";
        }
    };
    GameObject::Create("maker")->AddComponent<Maker>();
    gLog.clear();
    Engine::Frame(dt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"maker.start"}));
    gLog.clear();
    Engine::Frame(dt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"made.start", "made.update", "made.late"}));
}

// The passes list only what may take part: after a frame, a component with
// no per-frame hooks, a switched-off one and a destroyed one are in none.
TEST_F(EngineTest, PassesListOnlyComponentsThatMayTakePart) {
    // Overrides nothing, so it should end up in none of the four lists.
    struct Plain : Component {};
    auto sizes = [] {
        using core::Pass;
        // The order is Start, Fixed, Update, Late, and the expected vectors below read the same
        // way.
        return std::vector<std::size_t>{core::PassListSize(Pass::Start), core::PassListSize(Pass::Fixed),
                                        core::PassListSize(Pass::Update), core::PassListSize(Pass::Late)};
    };
    for (int i = 0; i < 5; ++i) GameObject::Create("plain")->AddComponent<Plain>();
    Recorder* kept = Make("kept");
    Recorder* off = Make("off");
    Recorder* gone = Make("gone");
    // Five plain components and three recorders make eight. Before the first frame none of their
    // hooks has been called, so all eight stand in each list.
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{8, 8, 8, 8}));
    // One frame of 1/60 s is shorter than the default fixed step of 0.02 s and may call no
    // FixedUpdate at all. Six frames cover 0.1 s, enough for the fixed pass to find out which
    // hooks are no-ops.
    for (int i = 0; i < 6; ++i) Engine::Frame(dt);  // a hook is known to be the no-op once called
    // Recorder has Update and FixedUpdate of its own, no LateUpdate.
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 3, 3, 0}));
    off->gameObject()->SetActive(false);
    GameObject::Destroy(gone->gameObject());
    for (int i = 0; i < 3; ++i) Engine::Frame(dt);
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 1, 1, 0}));
    gLog.clear();
    off->gameObject()->SetActive(true);
    // Asked before the next frame: switching on puts the component straight back into the two
    // passes it takes part in. It stays out of Start, which it has already had, and out of Late,
    // which is known to be a no-op for it.
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 2, 2, 0}));
    Engine::Frame(dt);
    // "kept" is still updated before "off", so leaving the lists and returning did not cost the
    // component its place in creation order.
    EXPECT_EQ(gLog, (std::vector<std::string>{"off.enable", "kept.update", "off.update"}));
    EXPECT_TRUE(kept->isActiveAndEnabled());
}

TEST_F(EngineTest, ObjectCreatedInactiveGetsCreateOnFirstActivation) {
    // Switched off while the builder is still running, before the delayed create and enable are
    // due, so loading the scene logs nothing.
    SceneManager::Register("A", [] { Make("x")->gameObject()->SetActive(false); });
    SceneManager::LoadSceneNow("A");
    EXPECT_TRUE(gLog.empty());
    GameObject::FindIncludingInactive("x")->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"x.create", "x.enable"}));
}

TEST_F(EngineTest, DestroyRunsDisableThenDestroyAtEndOfFrameAndClearsRefs) {
    auto* r = Make("r");
    Ref<Recorder> ref(r);
    Engine::Frame(dt);
    gLog.clear();
    GameObject::Destroy(r->gameObject());
    EXPECT_TRUE(ref);  // still alive until the frame ends
    Engine::Frame(dt);
    EXPECT_FALSE(ref);
    // Destroy was called between two frames, so the object still gets the whole next frame,
    // including r.update, and goes at the end of it.
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.update", "r.disable", "r.destroy"}));
}

// A lookup by class remembers, per class of component, what it found; each
// answer must stay what dynamic_cast gives, for bases, for a class whose
// Component part does not start the object, for an interface beside
// Component, and for a component destroyed in the frame.
TEST_F(EngineTest, LookupsByClassFindWhatTheyFoundTheFirstTime) {
    struct Shape : Component {};
    struct Round : Shape {};
    // Not a Component, but its virtual destructor makes it polymorphic, so a dynamic_cast can
    // reach it sideways from the Component part of a Ball.
    struct Touchable {
        virtual ~Touchable() = default;
        int touches = 0;
    };
    // Polymorphic and with data of its own, so that as Ball's first base it pushes the Component
    // part away from the start of the object.
    struct Other {
        virtual ~Other() = default;
        double padding[3] = {};
    };
    // Component is its second base: its pointer is not the object's.
    struct Ball : Other, Round, Touchable {};
    auto* plain = GameObject::Create("plain");
    Shape* shape = plain->AddComponent<Shape>();
    auto* ballObject = GameObject::Create("ball");
    Ball* ball = ballObject->AddComponent<Ball>();
    Recorder* recorder = ballObject->AddComponent<Recorder>();
    // Checks the premise of the test. Both sides become void* first, because comparing the typed
    // pointers would convert one to the other and hide the offset. If the addresses were equal, a
    // remembered lookup that forgot to adjust the pointer would still pass.
    ASSERT_NE(static_cast<void*>(static_cast<Component*>(ball)), static_cast<void*>(ball));
    for (int pass = 0; pass < 3; ++pass) {  // the first pass finds, the others remember
        SCOPED_TRACE(pass);
        EXPECT_EQ(plain->GetComponent<Shape>(), shape);
        // Not finding something has to be remembered correctly too: a Shape is no Round, although
        // a Round is a Shape.
        EXPECT_EQ(plain->GetComponent<Round>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Touchable>(), nullptr);
        EXPECT_EQ(ballObject->GetComponent<Ball>(), ball);
        EXPECT_EQ(ballObject->GetComponent<Round>(), static_cast<Round*>(ball));
        EXPECT_EQ(ballObject->GetComponent<Shape>(), static_cast<Shape*>(ball));
        // The cast back from Ball applies the offset of the Touchable part, so the lookup must
        // return that adjusted address and not the one of the Component part.
        EXPECT_EQ(ballObject->GetComponent<Touchable>(), static_cast<Touchable*>(ball));
        EXPECT_EQ(ballObject->GetComponent<Recorder>(), recorder);
        EXPECT_EQ(recorder->GetComponent<Ball>(), ball);
        EXPECT_EQ(ballObject->GetComponents<Component>().size(), 2u);
        int found = 0;
        ballObject->ForEachComponent<Shape>([&](Shape* s) { found += s == static_cast<Shape*>(ball); });
        EXPECT_EQ(found, 1);
    }
    // Destroys only this component. Its object and the recorder stay, so afterwards a lookup for
    // Component has to move on from the ball to the recorder.
    GameObject::Destroy(ball);
    EXPECT_EQ(ballObject->GetComponent<Ball>(), ball);  // until the frame ends
    Engine::Frame(dt);
    EXPECT_EQ(ballObject->GetComponent<Ball>(), nullptr);
    EXPECT_EQ(ballObject->GetComponent<Touchable>(), nullptr);
    EXPECT_EQ(ballObject->GetComponent<Component>(), recorder);
}

TEST_F(EngineTest, DelayedDestroyUsesScaledTime) {
    auto* r = Make("r");
    Ref<GameObject> ref(r->gameObject());
    GameObject::Destroy(r->gameObject(), 0.5f);
    // The delay of 0.5 s is measured in scaled time: 0.4 s pass here, the second at time scale 0
    // adds nothing, and the last 0.2 s bring the sum to 0.6 s, past the limit.
    Engine::RunFor(0.4f, dt);
    EXPECT_TRUE(ref);
    Time::timeScale = 0;
    Engine::RunFor(1.0f, dt);
    EXPECT_TRUE(ref);
    Time::timeScale = 1;
    Engine::RunFor(0.2f, dt);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, InstantiateRunsHooksAfterTheTemplateBuilt) {
    // Differs from both the default speed 0 and the final 7, so a failure tells whether OnCreate
    // did not run or ran before the template had set the speed.
    int seenSpeed = -1;
    struct Ball : Component {
        int speed = 0;
        int* seen = nullptr;
        // Needs seen to be set already. The template fills it in after AddComponent, which works
        // only because Instantiate holds the hook back until the template returns.
        void OnCreate() override { *seen = speed; }
    };
    Template tmpl = [&] {
        auto* go = GameObject::Create("ball");
        auto* b = go->AddComponent<Ball>();
        b->seen = &seenSpeed;
        b->speed = 7;
        return go;
    };
    GameObject* copy = Instantiate(tmpl, {1, 2, 3});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seenSpeed, 7);
    EXPECT_EQ(copy->transform.position(), Vec3(1, 2, 3));
}

// --- Routines ---

namespace {
// Routines for the tests below. Each records its progress in members, so a test can see how far it
// got without holding on to the routine itself.
struct Runner : Component {
    std::vector<int> frames;
    // Gives n + 1 entries: one before each of the n waits and one after the last. EveryFrame(2)
    // started in frame 1 records 1, 2, 3.
    Routine EveryFrame(int n) {
        for (int i = 0; i < n; ++i) {
            frames.push_back(Time::frameCount);
            co_await NextFrame{};
        }
        frames.push_back(Time::frameCount);
    }
    // Negative means the wait has not ended yet. Otherwise it holds the scaled time at which the
    // routine went on.
    double resumedAt = -1;
    Routine Wait(float s) {
        co_await Seconds(s);
        resumedAt = Time::time;
    }
    bool childDone = false, parentDone = false;
    Routine Child() {
        co_await Seconds(0.1f);
        childDone = true;
    }
    Routine Parent() {
        co_await Child();
        // Copies childDone instead of setting true, so it is true only if the child had really
        // finished by the time the parent went on.
        parentDone = childDone;
    }
};
}  // namespace

TEST_F(EngineTest, RoutineRunsToItsFirstWaitAtOnceAndResumesOncePerFrame) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    // Brings frameCount to 1, so the entry written inside StartRoutine can be told from a counter
    // that never moved.
    Engine::Frame(dt);  // frame 1
    r->StartRoutine(r->EveryFrame(2));
    EXPECT_EQ(r->frames, (std::vector<int>{1}));
    Engine::Frame(dt);
    Engine::Frame(dt);
    // The routine ended in frame 3. This extra frame shows that a finished routine is not resumed
    // again.
    Engine::Frame(dt);
    EXPECT_EQ(r->frames, (std::vector<int>{1, 2, 3}));
}

TEST_F(EngineTest, ScaledWaitFreezesAtTimeScaleZeroAndResumesAfter) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->Wait(0.5f));
    Engine::RunFor(0.3f, dt);
    Time::timeScale = 0;
    Engine::RunFor(2.0f, dt);
    EXPECT_LT(r->resumedAt, 0);
    Time::timeScale = 1;
    // Scaled time reaches about 0.55 s, while about 2.55 s have passed unscaled. resumedAt is
    // allowed to be one frame off, since a routine goes on only when a frame runs.
    Engine::RunFor(0.25f, dt);
    EXPECT_NEAR(r->resumedAt, 0.5, dt + 1e-6);
}

TEST_F(EngineTest, RoutineOfDeactivatedObjectNeverResumes) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->StartRoutine(r->EveryFrame(100));
    Engine::Frame(dt);
    std::size_t seen = r->frames.size();
    // Switching off ends the routine for good, and switching on again does not bring it back.
    // Otherwise the five frames below would add entries.
    r->gameObject()->SetActive(false);
    r->gameObject()->SetActive(true);
    Engine::RunFrames(5, dt);
    EXPECT_EQ(r->frames.size(), seen);
    // Disabling only the component keeps its routines running.
    r->StartRoutine(r->EveryFrame(100));
    r->SetEnabled(false);
    Engine::RunFrames(3, dt);
    // One entry from the new routine's immediate start and one for each of the three frames. More
    // than four would mean that the old routine had come back to life.
    EXPECT_EQ(r->frames.size(), seen + 4);
}

TEST_F(EngineTest, StopRoutineAndNestedRoutines) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    RoutineHandle h = r->StartRoutine(r->EveryFrame(100));
    EXPECT_TRUE(h);
    r->StopRoutine(h);
    Engine::RunFrames(3, dt);
    // The single entry was written while StartRoutine ran the body up to its first wait. Stopping
    // the routine prevents the later entries but does not undo that one.
    EXPECT_EQ(r->frames.size(), 1u);
    r->StartRoutine(r->Parent());
    Engine::RunFor(0.2f, dt);
    EXPECT_TRUE(r->parentDone);
}

TEST_F(EngineTest, RoutineCannotStartOnInactiveObject) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    r->gameObject()->SetActive(false);
    // Calling EveryFrame only creates the routine, and its body waits for a successful start. The
    // refused start returns a false handle and leaves frames empty.
    EXPECT_FALSE(r->StartRoutine(r->EveryFrame(3)));
    EXPECT_TRUE(r->frames.empty());
}

TEST_F(EngineTest, InvokeRepeatingAndCancel) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    int calls = 0, once = 0;
    r->InvokeRepeating("tick", [&] { ++calls; }, 0.0f, 0.1f);
    r->Invoke("once", [&] { ++once; }, 0.25f);
    EXPECT_TRUE(r->IsInvoking("tick"));
    // The end lies midway between the calls due at 0.4 and 0.5 s, so rounding in 45 small frames
    // cannot change the count.
    Engine::RunFor(0.45f, 0.01f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(calls, 5);  // at 0, 0.1, 0.2, 0.3, 0.4
    r->CancelInvoke("tick");
    Engine::RunFor(0.5f, 0.01f);
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(r->IsInvoking("tick"));
}

// --- Time ---

TEST_F(EngineTest, FixedStepsFollowTheAccumulator) {
    auto* r = Make("r");
    struct Case {
        float frame;
        int frames;
        int steps;
    };
    // The expected steps are total time divided by the default step of 0.02 s: 4 × 0.05 = 0.2 s
    // gives 10, one second gives 50 and 0.1 s gives 5. Each case covers a whole number of steps,
    // so no remainder is meant to carry into the next one.
    for (Case c : {Case{0.05f, 4, 10}, Case{1.0f / 60, 60, 50}, Case{0.01f, 10, 5}}) {
        r->fixedSteps = 0;
        Engine::RunFrames(c.frames, c.frame);
        EXPECT_EQ(r->fixedSteps, c.steps) << "frame " << c.frame;
    }
    Time::timeScale = 0;
    r->fixedSteps = 0;
    Engine::RunFrames(10, 0.05f);
    EXPECT_EQ(r->fixedSteps, 0);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0);
    // The frame still reports its real length while the scaled one is zero, so code that must run
    // during a pause has a clock to use.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.05f);
}

// A step of one display frame with a snap: jittery real frame times still
// give exactly one step per frame, and the total keeps pace with the clock.
TEST_F(EngineTest, SnappedFixedStepTakesOneStepPerJitteryFrame) {
    auto* r = Make("r");
    Time::fixedDeltaTime = 1.0f / 60;
    // In steps of 1/60 s these frames range from about 0.89 to 1.10, and their mean is just under
    // one step. Seventy frames add up to about 69.8 steps, which is why the total is allowed to
    // differ from 70 by 2.
    const float jitter[] = {0.0158f, 0.0175f, 0.0161f, 0.0172f, 0.0166f, 0.0149f, 0.0183f};
    // The run without a snap is the control: it must be uneven, or the even run with a snap would
    // prove nothing. The engine is not reset in between, so the second run starts with whatever
    // remainder the first left.
    for (float snap : {0.0f, 0.25f}) {
        Time::fixedStepSnap = snap;
        int uneven = 0, total = 0;
        for (int i = 0; i < 70; ++i) {
            r->fixedSteps = 0;
            Engine::Frame(jitter[i % 7]);
            uneven += r->fixedSteps != 1;
            total += r->fixedSteps;
        }
        if (snap > 0) {
            EXPECT_EQ(uneven, 0);
        } else {
            EXPECT_GT(uneven, 0) << "the jitter should upset an unsnapped step";
        }
        EXPECT_NEAR(total, 70, 2) << "snap " << snap;
    }
}

// From a fresh clock: a frame at the snap limit takes one step and carries
// the rest, a long frame catches up, and a stopped clock takes none.
TEST_F(EngineTest, SnappedFixedStepAtItsLimitsAndWhilePaused) {
    auto* r = Make("r");
    Time::fixedDeltaTime = 1.0f / 64;  // binary-exact sums
    Time::fixedStepSnap = 0.25f;
    struct Case {
        float frame;
        float timeScale;
        int steps;
    };
    // All cases share one running clock, so their order matters. 1.25 steps give one and carry
    // 0.25. Adding 0.75 makes exactly one more and leaves nothing. Three steps then give three,
    // the stopped frame gives none, and the last frame gives one, showing that the pause left no
    // debt.
    for (Case c : {Case{1.25f / 64, 1, 1}, Case{0.75f / 64, 1, 1}, Case{3.0f / 64, 1, 3}, Case{1.0f / 64, 0, 0},
                   Case{1.0f / 64, 1, 1}}) {
        Time::timeScale = c.timeScale;
        r->fixedSteps = 0;
        Engine::Frame(c.frame);
        EXPECT_EQ(r->fixedSteps, c.steps) << "frame " << c.frame * 64 << "/64 at time scale " << c.timeScale;
    }
}

// --- Scenes ---

TEST_F(EngineTest, LoadSceneTakesEffectAtEndOfFrameAndUnloadedRefsAreFalse) {
    Ref<Recorder> fromA;
    SceneManager::Register("A", [&] { fromA = Make("a"); });
    SceneManager::Register("B", [] { Make("b"); });
    SceneManager::LoadSceneNow("A");
    Engine::Frame(dt);
    // Only asks for the change. Up to the end of the next frame A stays the active scene and its
    // objects stay alive, as the two checks below show.
    SceneManager::LoadScene("B");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(fromA);
    gLog.clear();
    Engine::Frame(dt);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_FALSE(fromA);
    // A finishes its frame and is taken down completely before B is built, so objects of the two
    // scenes do not overlap. B's create and enable run in the same frame, but its first start and
    // update wait for the next.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.update", "a.disable", "a.destroy", "b.create", "b.enable"}));
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    SceneManager::Register("A", [] {});
    SceneManager::Register("B", [] { Make("b"); });
    SceneManager::LoadSceneNow("A");
    auto op = SceneManager::LoadSceneAsync("B");
    op->allowSceneActivation = false;
    // Far more frames than the load needs, so the stop at 0.9 is a hold and not just a moment on
    // the way.
    Engine::RunFrames(30, dt);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    op->allowSceneActivation = true;
    // One frame is enough once activation is allowed, because only the build is left to do.
    Engine::Frame(dt);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
}

TEST_F(EngineTest, BackgroundLoadRunsThePreloadOffThisThreadBeforeTheBuild) {
    // The preload waits for a go from the test: until then the load stays
    // below 0.9 and the scene is not built, however many frames run.
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    std::thread::id preloadThread;
    bool builtAfterPreload = false;
    // Atomic because the preload sets it on its own thread while the builder reads it. The builder
    // copies the value when it runs, which records the order of the two.
    std::atomic<bool> preloaded{false};
    SceneManager::Register("A", [] {});
    SceneManager::Register(
        "B", [&] { builtAfterPreload = preloaded; },
        [&](const std::function<void(float)>& report) {
            preloadThread = std::this_thread::get_id();
            report(0.5f);
            std::unique_lock lock(m);
            // The condition is checked under the lock before sleeping, so it does not matter
            // whether the test sets go before or after the preload gets here.
            cv.wait(lock, [&] { return go; });
            preloaded = true;
        });
    SceneManager::LoadSceneNow("A");
    // Frames must not wait for the loader in this test: the preload stays blocked until go is set
    // further down, after the 20 frames have run.
    SceneManager::loadsByFrames = false;
    auto op = SceneManager::LoadSceneAsync("B");
    Engine::RunFrames(20, dt);
    EXPECT_LT(op->progress, 0.9f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    {
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
    // Bounded, so a load that does not complete ends in a failed check and not in an endless loop.
    // The short sleep gives the other thread real time to finish.
    for (int i = 0; i < 500 && !op->isDone; ++i) {
        Engine::Frame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Put back by hand for the tests that follow. The next one depends on frames waiting for the
    // loader.
    SceneManager::loadsByFrames = true;
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_TRUE(builtAfterPreload);
    EXPECT_NE(preloadThread, std::this_thread::get_id());
}

TEST_F(EngineTest, BackgroundLoadByFramesWaitsForThePreloadAndHoldsAtNinetyPercent) {
    // A slow preload: each frame waits for its share, so the frames of a
    // fixed-step run are the same however fast the loader is.
    std::vector<float> seen;
    SceneManager::Register("A", [] {});
    SceneManager::Register("B", [] { Make("b"); }, [](const std::function<void(float)>& report) {
        for (int i = 1; i <= 6; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            report(float(i) / 6);
        }
    });
    SceneManager::LoadSceneNow("A");
    auto op = SceneManager::LoadSceneAsync("B");
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) {
        Engine::Frame(dt);
        seen.push_back(op->progress);
    }
    // Three frames raise the progress by 0.3 each, and the last two hold because activation is not
    // allowed yet. The vectors are compared exactly, so the engine must produce the same float
    // values as these literals.
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    op->allowSceneActivation = true;
    Engine::Frame(dt);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
}

TEST_F(EngineTest, ADirectLoadEndsABackgroundLoadSoNoSceneIsBuiltTwice) {
    // A direct load of the scene being loaded in the background builds it
    // once and completes the load; one of another scene drops the load.
    int builds = 0;
    SceneManager::Register("A", [] {});
    SceneManager::Register("B", [&] { ++builds; });
    for (const char* direct : {"B", "A"}) {
        SCOPED_TRACE(direct);
        builds = 0;
        SceneManager::LoadSceneNow("A");
        auto op = SceneManager::LoadSceneAsync("B");
        // Gets the background load under way first, so the direct load meets one that is in
        // progress.
        Engine::Frame(dt);
        SceneManager::LoadScene(direct);
        // Leaves a background load that was not ended enough frames to build B a second time, or
        // to replace A by it.
        Engine::RunFrames(10, dt);
        EXPECT_EQ(SceneManager::ActiveSceneName(), direct);
        // Turned into a string because comparing two char pointers would compare addresses and not
        // text. A direct load of B gives one build and a completed load, and a direct load of A
        // gives neither.
        EXPECT_EQ(builds, std::string(direct) == "B" ? 1 : 0);
        EXPECT_EQ(op->isDone, std::string(direct) == "B");
    }
}

TEST_F(EngineTest, PersistentObjectsSurviveSceneChanges) {
    Ref<Recorder> keeper;
    SceneManager::Register("A", [&] {
        keeper = Make("keeper");
        GameObject::DontDestroyOnLoad(keeper->gameObject());
    });
    SceneManager::Register("B", [] {});
    SceneManager::LoadSceneNow("A");
    SceneManager::LoadScene("B");
    Engine::Frame(dt);
    EXPECT_TRUE(keeper);
    // The lookup by name returns the same object, so it was carried over and not built again.
    EXPECT_EQ(GameObject::Find("keeper"), keeper->gameObject());
}

// --- Events, input, camera, random ---

// A publisher's values are in the dump exactly while its object is active
// (and, with a guard, while the guard agrees); a destroyed object takes them along.
TEST_F(EngineTest, ValuesPublisherPublishesWhileItsObjectIsActive) {
    int shown = 1;
    bool allowed = true;
    ValuesPublisher* p = nullptr;
    SceneManager::Register("A", [&] {
        p = GameObject::Create("holder")->AddComponent<ValuesPublisher>();
        // The function is kept and called at each Collect, which is why changing shown to 2 later
        // appears without another Add. It refers to a local variable, so that variable must
        // outlive the published value.
        p->Add("count", [&] { return nlohmann::json(shown); });
        p->publishWhen = [&] { return allowed; };
    });
    SceneManager::LoadSceneNow("A");
    EXPECT_EQ(Values::Collect(), (nlohmann::json{{"count", 1}})) << "published when the build closes";
    shown = 2;
    EXPECT_EQ(Values::Collect()["count"], 2) << "read at dump time";
    p->Add("later", [] { return nlohmann::json("x"); });
    EXPECT_EQ(Values::Collect()["later"], "x") << "added while live: published at once";

    GameObject* holder = p->gameObject();
    holder->SetActive(false);
    // Expects an empty JSON object, which does not compare equal to a JSON null.
    EXPECT_EQ(Values::Collect(), nlohmann::json::object());
    // The guard's answer changes only while the holder is inactive, here and again below. These
    // checks cover what it says on activation, not a change while the values are live.
    allowed = false;
    holder->SetActive(true);
    EXPECT_EQ(Values::Collect(), nlohmann::json::object()) << "the guard says no";
    holder->SetActive(false);
    allowed = true;
    holder->SetActive(true);
    // Both "count" and "later" come back without being added again, so switching off hides values
    // but does not forget them.
    EXPECT_EQ(Values::Collect().size(), 2u);
    GameObject::Destroy(holder);
    Engine::Frame(dt);
    EXPECT_EQ(Values::Collect(), nlohmann::json::object());
}

TEST(EventTest, HandlersRunInOrderAndChangesDuringRaiseAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Captured by reference, because the first handler is added before the second has an id. By
    // the time of the raise it holds the real one.
    std::uint64_t second = 0;
    ev.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        ev.Remove(second);                                     // removed before it runs: skipped
        ev.Add([&](int) { calls.push_back("late"); });         // added during the raise: next raise
    });
    second = ev.Add([&](int) { calls.push_back("second"); });
    int owner = 0;
    // The address serves only as a key, so that RemoveOwner can drop the handler without knowing
    // its id.
    ev.Add([&](int) { calls.push_back("owned"); }, &owner);
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "owned"}));
    ev.RemoveOwner(&owner);
    calls.clear();
    ev.Raise(2);
    // Each run of the first handler adds another "late". The one from the first raise runs here,
    // and the one added during this raise must wait, so "late" appears once. Removing second
    // again, with an id already gone, has no effect.
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "late"}));
}

TEST_F(EngineTest, PressAndReleaseInOneFrameAreSplitOverTwoFrames) {
    Input::PointerPress({100, 200});
    Input::PointerRelease({100, 200});
    // Both events arrived before this frame. The press is reported now and the release is held
    // back, since a quick tap would otherwise show up and down at once, or lose one of them.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerUp());
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
}

TEST_F(EngineTest, CameraMapsCanvasToWorldAndBack) {
    auto* go = GameObject::Create("cam");
    go->transform.localPosition = {1, 2, -10};
    auto* cam = go->AddComponent<Camera>();
    // Half the height of the view in world units. The canvas centre (540, 960) means 1080 by 1920,
    // so the view is 10 high and 10 × 1080 / 1920 = 5.625 wide.
    cam->orthographicSize = 5;
    EXPECT_EQ(Camera::main(), cam);
    Vec3 centre = cam->ScreenToWorldPoint({540, 960, 0});
    EXPECT_FLOAT_EQ(centre.x, 1);
    EXPECT_FLOAT_EQ(centre.y, 2);
    EXPECT_FLOAT_EQ(centre.z, -10);
    // Canvas y runs down while world y runs up: the canvas origin lies half a height above the
    // camera, at 2 + 5 = 7, and half a width to its left, at 1 - 2.8125.
    Vec3 topLeft = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 1 - 5.625f / 2);
    EXPECT_FLOAT_EQ(topLeft.y, 7);
    // A point off the centre on both axes, so a swapped axis or wrong sign in just one of the two
    // directions would show after the round trip.
    Vec3 back = cam->WorldToScreenPoint({0.3f, -1.7f, 0});
    Vec3 again = cam->ScreenToWorldPoint({back.x, back.y, 0});
    EXPECT_NEAR(again.x, 0.3f, 1e-5);
    EXPECT_NEAR(again.y, -1.7f, 1e-5);
    Rect r = cam->WorldRect();
    EXPECT_FLOAT_EQ(r.height, 10);
    EXPECT_FLOAT_EQ(r.width, 5.625f);
}

TEST(RandomTest, SeededRunsRepeatAndUnseededDiffer) {
    auto draw = [] {
        Rng a, b;
        // A braced list is evaluated from left to right, so the draws happen in a fixed order. It
        // covers two new generators and the global one, so setting the seed again must also rewind
        // the global generator.
        return std::vector<int>{a.Range(0, 1000000), b.Range(0, 1000000), GlobalRng().Range(0, 1000000)};
    };
    RandomSource::SetSeed(42);
    auto first = draw();
    RandomSource::SetSeed(42);
    EXPECT_EQ(draw(), first);
    RandomSource::Unseed();
    // Three numbers are compared together, so a chance match in one of them does not fail the
    // test.
    EXPECT_NE(draw(), draw());
}

#include "PhysicsFixture.h"
#include "engine/Time.h"

using namespace engine;
using Strings = std::vector<std::string>;

TEST_F(PhysicsTest, ContactBeginsOncePerOverlapAndAgainAfterSeparating) {
    GameObject* wall = Box("wall", {0, 0});
    GameObject* ball = Ball("ball", {5, 0});
    Step();
    EXPECT_TRUE(Hits(ball).empty());

    Place(ball, {0.2f, 0});
    Step();
    // Reported in the step in which the shapes first overlap, on both sides.
    EXPECT_EQ(Hits(ball), Strings{"wall"});
    EXPECT_EQ(Hits(wall), Strings{"ball"});
    EXPECT_EQ(Physics2D::ContactCount(), 1);

    // Staying inside (and moving inside) is not a new beginning.
    for (int i = 0; i < 10; ++i) {
        Place(ball, {0.2f - 0.03f * float(i), 0.1f});
        Step();
    }
    EXPECT_EQ(Hits(ball).size(), 1u);

    Place(ball, {3, 0});
    Step();
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    EXPECT_EQ(Hits(ball).size(), 1u);

    Place(ball, {-0.3f, 0});
    Step();
    EXPECT_EQ(Hits(ball), (Strings{"wall", "wall"}));
    EXPECT_EQ(Hits(wall), (Strings{"ball", "ball"}));
}

TEST_F(PhysicsTest, BallOverTwoPiecesOfOneOutlineIsOneContact) {
    // A "V" of two pieces; the ball sits where both meet.
    auto* walker = GameObject::Create("walker");
    walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    walker->AddComponent<PolygonCollider2D>()->SetPoints({{-2, 2}, {-1, 2}, {0, 0.5f}, {1, 2}, {2, 2}, {0, -1}});
    walker->AddComponent<HitRecorder>();
    GameObject* ball = Ball("ball", {0, 0}, 0.4f);
    Step(3);
    EXPECT_EQ(Hits(ball), Strings{"walker"});
    EXPECT_EQ(Hits(walker), Strings{"ball"});
    EXPECT_EQ(Physics2D::ContactCount(), 1);
}

// --- Switching colliders off ---

struct SwitchOffCase {
    const char* name;
    void (*off)(GameObject* ball);
    void (*on)(GameObject* ball);
};

class SwitchOffTest : public PhysicsTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SwitchOffTest, EndsTheContactAndReenablingBeginsANewOne) {
    GameObject* wall = Box("wall", {0, 0});
    GameObject* ball = Ball("ball", {0, 0});
    Step();
    ASSERT_EQ(Hits(wall).size(), 1u);

    GetParam().off(ball);
    // The contact ends at once, not at the next step.
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    Step(5);
    EXPECT_EQ(Hits(wall).size(), 1u);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), wall->GetComponent<Collider2D>());

    GetParam().on(ball);
    Step();
    EXPECT_EQ(Hits(wall).size(), 2u);
    EXPECT_EQ(Physics2D::ContactCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SwitchOffTest,
    ::testing::Values(
        SwitchOffCase{"ColliderDisabled", [](GameObject* b) { b->GetComponent<Collider2D>()->SetEnabled(false); },
                      [](GameObject* b) { b->GetComponent<Collider2D>()->SetEnabled(true); }},
        SwitchOffCase{"ObjectInactive", [](GameObject* b) { b->SetActive(false); },
                      [](GameObject* b) { b->SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisabledColliderCreatedOverlappingNeverReports) {
    GameObject* wall = Box("wall", {0, 0});
    GameObject* ball = Ball("ball", {0, 0});
    ball->GetComponent<Collider2D>()->SetEnabled(false);
    Step(3);
    EXPECT_TRUE(Hits(wall).empty());
    EXPECT_FALSE(ball->GetComponent<Collider2D>()->inWorld());
}

// --- Which body pairs report ---

struct PairCase {
    const char* name;
    int a, b;  // -1: no rigidbody (static); else Rigidbody2D::BodyType
    bool reports;
};

class BodyPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(BodyPairTest, AContactNeedsADynamicBody) {
    auto make = [](const char* name, int type, Vec2 at) {
        auto* go = GameObject::Create(name);
        go->transform.localPosition = {at.x, at.y, 0};
        if (type >= 0) go->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType(type);
        go->AddComponent<CircleCollider2D>();
        go->AddComponent<HitRecorder>();
        return go;
    };
    GameObject* a = make("a", GetParam().a, {0, 0});
    GameObject* b = make("b", GetParam().b, {5, 0});
    Step();
    Place(b, {0.3f, 0});  // moved into the other one, as a walker walks into a ball
    Step(3);
    EXPECT_EQ(Hits(a).size(), GetParam().reports ? 1u : 0u);
    EXPECT_EQ(Hits(b).size(), GetParam().reports ? 1u : 0u);
}

constexpr int kNone = -1, kDyn = int(Rigidbody2D::BodyType::Dynamic), kKin = int(Rigidbody2D::BodyType::Kinematic),
              kStat = int(Rigidbody2D::BodyType::Static);

INSTANTIATE_TEST_SUITE_P(Physics, BodyPairTest,
                         ::testing::Values(PairCase{"NoBodyVsKinematic", kNone, kKin, false},
                                           PairCase{"KinematicVsKinematic", kKin, kKin, false},
                                           PairCase{"StaticVsKinematic", kStat, kKin, false},
                                           PairCase{"NoBodyVsNoBody", kNone, kNone, false},
                                           PairCase{"DynamicVsNoBody", kDyn, kNone, true},
                                           PairCase{"DynamicVsKinematic", kDyn, kKin, true},
                                           PairCase{"KinematicVsDynamic", kKin, kDyn, true},
                                           PairCase{"DynamicVsDynamic", kDyn, kDyn, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CollidersOfOneRigidbodyDoNotTouchEachOther) {
    GameObject* ball = Ball("ball", {0, 0});
    auto* child = GameObject::Create("child", &ball->transform);
    child->AddComponent<CircleCollider2D>();
    child->AddComponent<HitRecorder>();
    Step(2);
    EXPECT_EQ(child->GetComponent<Collider2D>()->attachedRigidbody(), ball->GetComponent<Rigidbody2D>());
    EXPECT_TRUE(Hits(ball).empty());
    EXPECT_EQ(Physics2D::ContactCount(), 0);
}

TEST_F(PhysicsTest, CallbacksGoToTheColliderObjectNotTheRigidbodyOwner) {
    // A vehicle with a wheel child: the wheel's contact is the wheel's own.
    auto kinematic = Rigidbody2D::BodyType::Kinematic;
    GameObject* car = Box("car", {0, 0}, {2, 1}, &kinematic);
    auto* wheel = GameObject::Create("wheel", &car->transform);
    wheel->transform.localPosition = {3, 0, 0};
    wheel->AddComponent<CircleCollider2D>()->radius = 0.4f;
    wheel->AddComponent<HitRecorder>();
    GameObject* ball = Ball("ball", {3, 0});
    Step();
    EXPECT_EQ(Hits(wheel), Strings{"ball"});
    EXPECT_TRUE(Hits(car).empty());
    EXPECT_EQ(Hits(ball), Strings{"wheel"});
}

// --- Callbacks that change the world ---

/// On a hit, switches the other collider off (as walkers do with balls) and
/// optionally disables a sibling component or destroys the other object.
struct Spoiler : Component {
    Component* disableSibling = nullptr;
    bool destroyOther = false;
    int calls = 0;
    void OnTriggerEnter(Collider2D& other) override {
        ++calls;
        if (disableSibling) disableSibling->SetEnabled(false);
        other.SetEnabled(false);
        if (destroyOther) GameObject::Destroy(other.gameObject());
    }
};

TEST_F(PhysicsTest, ACallbackThatSwitchesOffTheBallStopsLaterContactsOfThatStep) {
    // Two walkers overlap the ball in the same step; the first one to be told
    // switches the ball off, so the second never hears of it.
    GameObject* w1 = Box("w1", {-0.2f, 0});
    GameObject* w2 = Box("w2", {0.2f, 0});
    auto* s1 = w1->AddComponent<Spoiler>();
    auto* s2 = w2->AddComponent<Spoiler>();
    s1->destroyOther = s2->destroyOther = true;
    GameObject* ball = Ball("ball", {0, 0});
    Ref<GameObject> ballRef(ball);
    Step();
    EXPECT_EQ(s1->calls + s2->calls, 1);
    EXPECT_EQ(Hits(w1).size() + Hits(w2).size(), 1u);
    EXPECT_EQ(Physics2D::ContactCount(), 0);

    // The destroyed ball is gone after the frame; stepping on is safe.
    Engine::Frame(0.0f);
    EXPECT_FALSE(ballRef);
    Step(3);
    EXPECT_EQ(s1->calls + s2->calls, 1);
}

TEST_F(PhysicsTest, AComponentDisabledByAnEarlierCallbackIsSkipped) {
    GameObject* wall = GameObject::Create("wall");
    wall->AddComponent<BoxCollider2D>();
    auto* spoiler = wall->AddComponent<Spoiler>();
    auto* later = wall->AddComponent<HitRecorder>();
    spoiler->disableSibling = later;
    GameObject* ball = Ball("ball", {0, 0});
    Step();
    EXPECT_EQ(spoiler->calls, 1);
    EXPECT_TRUE(later->hits.empty());
    // The contact itself had begun: the ball's side is still told once.
    EXPECT_EQ(Hits(ball), Strings{"wall"});
}

TEST_F(PhysicsTest, DestroyedObjectsLeaveTheWorld) {
    GameObject* wall = Box("wall", {0, 0});
    GameObject* ball = Ball("ball", {0, 0});
    Step();
    ASSERT_EQ(Physics2D::ContactCount(), 1);
    GameObject::Destroy(ball);
    Engine::Frame(0.0f);
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}), std::vector<Collider2D*>{wall->GetComponent<Collider2D>()});
    Step(2);
    EXPECT_EQ(Hits(wall).size(), 1u);
}

TEST_F(PhysicsTest, ResetKeepsLiveCollidersWorking) {
    GameObject* wall = Box("wall", {0, 0});
    GameObject* ball = Ball("ball", {0, 0});
    Step();
    Physics2D::Reset();
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    Step();
    EXPECT_EQ(Hits(wall).size(), 2u);
    EXPECT_EQ(Hits(ball).size(), 2u);
}

// --- The frame loop ---

/// Walks right at a constant speed in the fixed step, as walkers do.
struct Walker : Component {
    float speed = 5;
    Rigidbody2D* body = nullptr;
    void OnCreate() override { body = GetComponent<Rigidbody2D>(); }
    void FixedUpdate() override { body->MovePosition(body->position() + Vec2{1, 0} * speed * 0.02f); }
};

TEST_F(PhysicsTest, KinematicWalkerMovedInTheFixedStepHitsABall) {
    auto* walker = GameObject::Create("walker");
    walker->transform.localPosition = {-3, 0, 0};
    walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    auto* legs = GameObject::Create("legs", &walker->transform);
    legs->AddComponent<BoxCollider2D>()->size = {0.5f, 2};
    legs->AddComponent<HitRecorder>();
    walker->AddComponent<Walker>();
    GameObject* ball = Ball("ball", {0, 0});

    Engine::RunFrames(60, 1.0f / 60.0f);  // one second: 50 fixed steps, 5 units
    EXPECT_NEAR(walker->transform.position().x, 2.0f, 1e-3f);
    EXPECT_EQ(Hits(legs), Strings{"ball"});
    EXPECT_EQ(Hits(ball), Strings{"legs"});
}

TEST_F(PhysicsTest, MovePositionLandsInTheNextStepAndSetPositionCancelsIt) {
    auto* go = GameObject::Create("mover");
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->bodyType = Rigidbody2D::BodyType::Kinematic;
    go->transform.localPosition = {0, 1, 0.5f};

    rb->MovePosition({2, 3});
    EXPECT_EQ(rb->position(), Vec2(0, 1));
    Step();
    EXPECT_EQ(go->transform.position(), Vec3(2, 3, 0.5f));  // depth kept

    rb->MovePosition({9, 9});
    rb->SetPosition({4, 3});
    Step();
    EXPECT_EQ(rb->position(), Vec2(4, 3));

    go->SetActive(false);
    rb->MovePosition({7, 7});
    go->SetActive(true);
    Step();
    EXPECT_EQ(rb->position(), Vec2(4, 3));
}

// A step's contacts are found where things stood before it (where they were
// last drawn); the kinematic move asked for in that step lands after them,
// and the next step sees it.
TEST_F(PhysicsTest, ContactsOfAStepSeeThePlacesBeforeItsMoves) {
    auto* mover = GameObject::Create("mover");
    mover->transform.localPosition = {-1, 0, 0};
    auto* rb = mover->AddComponent<Rigidbody2D>();
    rb->bodyType = Rigidbody2D::BodyType::Kinematic;
    mover->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    mover->AddComponent<HitRecorder>();
    Ball("ball", {0, 0});
    rb->MovePosition({0, 0});
    Step();
    EXPECT_EQ(rb->position(), Vec2(0, 0)) << "moved by the step";
    EXPECT_TRUE(Hits(mover).empty()) << "its contacts saw it where it was";
    Step();
    EXPECT_EQ(Hits(mover), Strings{"ball"});
}

TEST_F(PhysicsTest, InstallRunsTheStepFromTheFrameLoop) {
    GameObject* wall = Box("wall", {0, 0});
    Ball("ball", {0, 0});
    Engine::RunFrames(1, 0.01f);  // less than a fixed step: no physics yet
    EXPECT_TRUE(Hits(wall).empty());
    Engine::RunFrames(1, 0.02f);
    EXPECT_EQ(Hits(wall).size(), 1u);
    Time::timeScale = 0;  // paused: no fixed steps, no contacts
    Place(wall, {10, 0});
    Engine::RunFrames(10, 0.02f);
    EXPECT_EQ(Physics2D::ContactCount(), 1);
}

TEST_F(PhysicsTest, GravitySettingsHaveTheirDefaultsAfterReset) {
    Physics2D::gravity = {0, -20};
    Physics2D::gravity3D = {1, 2, 3};
    Physics2D::Reset();
    EXPECT_EQ(Physics2D::gravity, Vec2(0, -9.81f));
    EXPECT_EQ(Physics2D::gravity3D, Vec3(0, -9.81f, 0));
}

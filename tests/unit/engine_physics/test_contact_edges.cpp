// The cases a trigger pass can get wrong at the margins: a ball grazing an
// edge or a corner, an outline swapped or reshaped under a ball, outlines
// turned and scaled with their walker, callbacks that switch other colliders
// off, and the order in which a step's contacts and point queries come.
#include <cmath>

#include "PhysicsFixture.h"

using namespace engine;
using Strings = std::vector<std::string>;
using Outline = std::vector<Vec2>;

namespace {

// Two legs (the gap between them open downwards) and a foot sticking out to
// the right, so that a mirror shows.
const Outline kFootLegs = {{-1, 0},    {-0.6f, 0},    {0, 1.2f},    {0.6f, 0},     {1.6f, 0},
                           {1.6f, 0.3f}, {0.904f, 0.3f}, {0.2f, 2.5f}, {-0.2f, 2.5f}};

GameObject* Walker(const std::string& name, const std::vector<Outline>& frames) {
    auto* go = GameObject::Create(name);
    go->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    for (const Outline& o : frames) go->AddComponent<PolygonCollider2D>()->SetPoints(o);
    go->AddComponent<HitRecorder>();
    return go;
}

Outline Square(Vec2 centre, float half) {
    return {centre + Vec2{-half, -half}, centre + Vec2{half, -half}, centre + Vec2{half, half},
            centre + Vec2{-half, half}};
}

/// Every delivered OnTriggerEnter, as "receiver<-other", in delivery order.
struct DeliveryLog : Component {
    static Strings& Entries() {
        static Strings log;
        return log;
    }
    void OnTriggerEnter(Collider2D& other) override {
        Entries().push_back(gameObject()->name + "<-" + other.gameObject()->name);
    }
};

}  // namespace

// --- Grazing an edge ---

struct GrazeCase {
    const char* name;
    float turn;    // the box's rotation, degrees
    Vec2 ball;     // the ball's centre
    bool touches;
};

class GrazeTest : public PhysicsTest, public ::testing::WithParamInterface<GrazeCase> {};

// A unit box and a ball of radius 0.25: touching exactly at the edge counts,
// and so does a gap below a millionth (the narrow phase's tolerance); a
// thousandth away does not, a thousandth inside does; the same at a corner
// and on a turned box.
TEST_P(GrazeTest, TouchesFromExactContactInward) {
    GameObject* box = Box("box", {0, 0});
    box->transform.localEulerAngles = {0, 0, GetParam().turn};
    GameObject* ball = Ball("ball", {0, 10}, 0.25f);
    Step();
    Place(ball, GetParam().ball);
    Step();
    EXPECT_EQ(Hits(box).size(), GetParam().touches ? 1u : 0u);
    EXPECT_EQ(Physics2D::ContactCount(), GetParam().touches ? 1 : 0);
}

const float kDiag = 0.25f / std::sqrt(2.0f);
const float kTurnedCorner = std::sqrt(0.5f);  // the corner of the box turned by 45 degrees

INSTANTIATE_TEST_SUITE_P(
    Physics, GrazeTest,
    ::testing::Values(GrazeCase{"EdgeExactly", 0, {0.75f, 0}, true}, GrazeCase{"EdgeAThousandthOff", 0, {0.751f, 0}, false},
                      GrazeCase{"EdgeHalfAMillionthOff", 0, {0.7500005f, 0}, true},
                      GrazeCase{"EdgeAThousandthIn", 0, {0.749f, 0.3f}, true},
                      GrazeCase{"BelowTheEdgeExactly", 0, {0.2f, -0.75f}, true},
                      GrazeCase{"CornerAThousandthOff", 0, {0.501f + kDiag, 0.501f + kDiag}, false},
                      GrazeCase{"CornerAThousandthIn", 0, {0.499f + kDiag, 0.499f + kDiag}, true},
                      GrazeCase{"TurnedCornerOff", 45, {kTurnedCorner + 0.251f, 0}, false},
                      GrazeCase{"TurnedCornerIn", 45, {kTurnedCorner + 0.249f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Outlines swapped or reshaped under the ball ---

// A walker shows one walk frame's outline at a time. Each frame's outline is
// a collider of its own, so the ball inside the walker when the frame changes
// begins a contact with the new frame's outline (the old one's ended when it
// was switched off); a frame whose legs are apart around the ball begins none.
TEST_F(PhysicsTest, AWalkFrameSwapUnderTheBallBeginsAContactWithTheNewOutline) {
    const Outline wide = Square({0, 0}, 1), alsoWide = Square({0.1f, 0}, 1);
    const Outline apart = {{-1, -1}, {-0.5f, -1}, {-0.5f, 1}, {-1, 1}};  // one leg, left of the ball
    GameObject* walker = Walker("walker", {wide, alsoWide, apart});
    auto frames = walker->GetComponents<PolygonCollider2D>();
    auto show = [&](std::size_t k) {
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i]->SetEnabled(i == k);
    };
    GameObject* ball = Ball("ball", {0, 0}, 0.2f);
    show(0);
    Step();
    EXPECT_EQ(Hits(walker).size(), 1u);
    Step(3);
    EXPECT_EQ(Hits(walker).size(), 1u) << "staying inside one frame is one contact";

    show(1);
    EXPECT_EQ(Physics2D::ContactCount(), 0) << "the old frame's contact ends as it is switched off";
    Step();
    EXPECT_EQ(Hits(walker).size(), 2u);
    EXPECT_EQ(Hits(ball), (Strings{"walker", "walker"}));
    EXPECT_EQ(Physics2D::ContactCount(), 1);

    show(2);
    Step();
    EXPECT_EQ(Hits(walker).size(), 2u);
    EXPECT_EQ(Physics2D::ContactCount(), 0);

    show(0);
    Step();
    EXPECT_EQ(Hits(walker).size(), 3u);
}

struct ReshapeCase {
    const char* name;
    Outline next;  // the outline set while the ball sits inside the first one
    std::size_t hits;
};

class ReshapeTest : public PhysicsTest, public ::testing::WithParamInterface<ReshapeCase> {};

// A new outline under the ball made of as many pieces as the old one keeps
// the contact; one made of another number of pieces begins it again; one the
// ball is outside of ends it.
TEST_P(ReshapeTest, ANewOutlineUnderTheBall) {
    GameObject* walker = Walker("walker", {Square({0, 0}, 1)});
    auto* poly = walker->GetComponent<PolygonCollider2D>();
    Ball("ball", {0, 0.5f}, 0.2f);
    Step();
    ASSERT_EQ(Hits(walker).size(), 1u);
    poly->SetPoints(GetParam().next);
    Step(2);
    EXPECT_EQ(Hits(walker).size(), GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ReshapeTest,
    ::testing::Values(ReshapeCase{"OnePieceToOnePiece", Square({0.2f, 0}, 1.2f), 1},
                      ReshapeCase{"OnePieceToSeveral", {{-2, 0}, {2, 0}, {2, 3}, {1, 3}, {1, 1}, {-1, 1}, {-1, 3}, {-2, 3}},
                                  2},
                      ReshapeCase{"OutOfReach", Square({5, 0}, 1), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Outlines that follow their walker's pose ---

struct OutlinePoseCase {
    const char* name;
    Vec3 scale;
    Vec3 euler;
};

class OutlinePoseTest : public PhysicsTest, public ::testing::WithParamInterface<OutlinePoseCase> {};

// A point of the outline's own space, carried into the world by the walker's
// transform, is inside the posed outline exactly when it is inside the
// outline: the gap stays a gap, the foot stays on its side of the legs.
TEST_P(OutlinePoseTest, TheBallMeetsTheOutlineWhereTheWalkerIsDrawn) {
    struct Spot {
        const char* name;
        Vec2 local;
        bool inside;
    };
    const Spot spots[] = {{"gap", {0, 0.3f}, false}, {"leftLeg", {-0.8f, 0.1f}, true}, {"hip", {0, 2}, true},
                          {"foot", {1.3f, 0.15f}, true}, {"whereAMirroredFootWouldBe", {-1.3f, 0.15f}, false},
                          {"aboveTheFoot", {1.3f, 0.6f}, false}};
    GameObject* walker = Walker("walker", {kFootLegs});
    walker->transform.localPosition = {3, -2, 0};
    walker->transform.localScale = GetParam().scale;
    walker->transform.localEulerAngles = GetParam().euler;
    GameObject* ball = Ball("ball", {0, 20}, 0.02f);
    std::size_t expected = 0;
    for (const Spot& s : spots) {
        const Vec3 at = walker->transform.TransformPoint({s.local.x, s.local.y, 0});
        Place(ball, {0, 20});
        Step();
        Place(ball, at.xy());
        Step();
        expected += s.inside ? 1 : 0;
        EXPECT_EQ(Hits(walker).size(), expected) << s.name;
        const auto atPoint = Physics2D::OverlapPointAll(at.xy());  // the ball, and the walker when inside
        EXPECT_EQ(atPoint.size(), s.inside ? 2u : 1u) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, OutlinePoseTest,
                         ::testing::Values(OutlinePoseCase{"Plain", {1, 1, 1}, {0, 0, 0}},
                                           OutlinePoseCase{"Scaled", {1.5f, 1.5f, 1}, {0, 0, 0}},
                                           OutlinePoseCase{"Stretched", {2, 0.5f, 1}, {0, 0, 0}},
                                           OutlinePoseCase{"TurnedAbout", {1, 1, 1}, {0, 180, 0}},
                                           OutlinePoseCase{"TurnedAboutAndScaled", {1.5f, 1.5f, 1}, {0, 180, 0}},
                                           OutlinePoseCase{"NegativeScale", {-1, 1, 1}, {0, 0, 0}},
                                           OutlinePoseCase{"Tilted", {1.2f, 1.2f, 1}, {0, 0, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Callbacks that switch other colliders off ---

/// On a hit, switches a given collider off (not the one it met).
struct SwitchesOff : Component {
    Collider2D* target = nullptr;
    void OnTriggerEnter(Collider2D&) override {
        if (target) target->SetEnabled(false);
    }
};

// Two walkers meet the ball in the same step and each one's callback switches
// the other walker off: whichever is told first, the other never is, and the
// ball hears of one walker only.
TEST_F(PhysicsTest, AColliderSwitchedOffInAnEarlierCallbackOfTheStepIsNotTold) {
    GameObject* w1 = Box("w1", {-0.2f, 0});
    GameObject* w2 = Box("w2", {0.2f, 0});
    w1->AddComponent<SwitchesOff>()->target = w2->GetComponent<Collider2D>();
    w2->AddComponent<SwitchesOff>()->target = w1->GetComponent<Collider2D>();
    GameObject* ball = Ball("ball", {0, 0});
    Step();
    EXPECT_EQ(Hits(w1).size() + Hits(w2).size(), 1u);
    EXPECT_EQ(Hits(ball).size(), 1u);
    EXPECT_EQ(Physics2D::ContactCount(), 1);
    Step(3);
    EXPECT_EQ(Hits(ball).size(), 1u);
}

// --- Order ---

// The contacts that begin in one step are told ball by ball in the order the
// balls were made, each ball's in the order the other colliders were made
// (the side that is not the ball first), whatever order they were placed in.
TEST_F(PhysicsTest, ContactsOfOneStepAreToldInCreationOrder) {
    DeliveryLog::Entries().clear();
    GameObject* c = Box("c", {0.3f, 0});
    GameObject* a = Box("a", {0, 0.3f});
    GameObject* b = Box("b", {0, -0.3f});
    GameObject* ball1 = Ball("ball1", {0, 9});
    GameObject* ball2 = Ball("ball2", {0, 12});
    for (GameObject* go : {c, a, b, ball1, ball2}) go->AddComponent<DeliveryLog>();
    Step();
    Place(ball2, {0, 0});
    Place(ball1, {0.1f, 0});
    Step();
    EXPECT_EQ(DeliveryLog::Entries(),
              (Strings{"c<-ball1", "ball1<-c", "a<-ball1", "ball1<-a", "b<-ball1", "ball1<-b", "ball2<-ball1",
                       "ball1<-ball2", "c<-ball2", "ball2<-c", "a<-ball2", "ball2<-a", "b<-ball2", "ball2<-b"}));
}

// Of a polygon and a circle, the polygon's side is told first, whichever of
// the two is the dynamic one.
TEST_F(PhysicsTest, APolygonIsToldBeforeTheCircleItMeets) {
    DeliveryLog::Entries().clear();
    auto dynamic = Rigidbody2D::BodyType::Dynamic;
    GameObject* post = GameObject::Create("post");
    post->AddComponent<CircleCollider2D>();
    GameObject* crate = Box("crate", {0.3f, 0}, {1, 1}, &dynamic);
    GameObject* ball = Ball("ball", {0, 0.3f});
    for (GameObject* go : {post, crate, ball}) go->AddComponent<DeliveryLog>();
    Step();
    EXPECT_EQ(DeliveryLog::Entries(),
              (Strings{"crate<-post", "post<-crate", "crate<-ball", "ball<-crate", "post<-ball", "ball<-post"}));
}

// Every collider at a point, in the order the colliders were made; one
// switched off is left out, and one made later comes last.
TEST_F(PhysicsTest, OverlapPointAllListsCollidersInCreationOrder) {
    GameObject* far = Box("far", {0.4f, 0});
    GameObject* near = Box("near", {0, 0});
    GameObject* off = Box("off", {0.2f, 0});
    GameObject* tall = Box("tall", {0, 0}, {0.2f, 5});
    off->GetComponent<Collider2D>()->SetEnabled(false);
    auto col = [](GameObject* go) { return go->GetComponent<Collider2D>(); };
    EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0}), (std::vector<Collider2D*>{col(far), col(near), col(tall)}));
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}), col(far));

    GameObject::Destroy(far);
    Engine::Frame(0.0f);
    GameObject* later = Box("later", {0, 0});
    off->GetComponent<Collider2D>()->SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0}),
              (std::vector<Collider2D*>{col(near), col(off), col(tall), col(later)}));
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 2}), std::vector<Collider2D*>{col(tall)});
    EXPECT_TRUE(Physics2D::OverlapPointAll({5, 5}).empty());
}

// --- Which rigidbody ---

// A collider's rigidbody is the one on its object or its nearest ancestor
// now: one added later, one destroyed, one reached through a new parent.
TEST_F(PhysicsTest, TheRigidbodyAddedRemovedOrReachedThroughANewParentCounts) {
    GameObject* wall = Box("wall", {0, 0});
    auto* probe = GameObject::Create("probe");
    probe->AddComponent<CircleCollider2D>()->radius = 0.25f;
    auto away = [&] {
        Place(probe, {0, 10});
        Step();
        Place(probe, {0, 0});
        Step();
    };
    Step();
    EXPECT_TRUE(Hits(wall).empty()) << "two static colliders";

    auto* rb = probe->AddComponent<Rigidbody2D>();
    Step();
    EXPECT_EQ(Hits(wall).size(), 1u) << "dynamic now";

    GameObject::Destroy(rb);
    Engine::Frame(0.0f);
    away();
    EXPECT_EQ(Hits(wall).size(), 1u) << "static again";

    auto* carrier = GameObject::Create("carrier");
    carrier->AddComponent<Rigidbody2D>();
    probe->transform.SetParent(&carrier->transform, true);
    away();
    EXPECT_EQ(Hits(wall).size(), 2u) << "dynamic through its parent";
    EXPECT_EQ(probe->GetComponent<Collider2D>()->attachedRigidbody(), carrier->GetComponent<Rigidbody2D>());
}

// A walker turns round at every crossing: its outline follows each turn, and
// a new scale after turns, whichever poses it has had before.
TEST_F(PhysicsTest, AnOutlineFollowsItsWalkerTurningBackAndForth) {
    GameObject* walker = Walker("walker", {kFootLegs});
    walker->transform.localPosition = {1, 1, 0};
    GameObject* ball = Ball("ball", {0, 20}, 0.02f);
    struct Pose {
        float turn;
        float scale;
    };
    const Pose poses[] = {{0, 1}, {180, 1}, {0, 1}, {180, 1}, {180, 1.5f}, {0, 1.5f}, {0, 1}, {180, 1}};
    std::size_t expected = 0;
    int at = 0;
    for (const Pose& pose : poses) {
        walker->transform.localEulerAngles = {0, pose.turn, 0};
        walker->transform.localScale = {pose.scale, pose.scale, 1};
        for (auto [local, inside] : {std::pair{Vec2{1.3f, 0.15f}, true}, std::pair{Vec2{-1.3f, 0.15f}, false}}) {
            Place(ball, {0, 20});
            Step();
            Place(ball, walker->transform.TransformPoint({local.x, local.y, 0}).xy());
            Step();
            expected += inside ? 1 : 0;
            EXPECT_EQ(Hits(walker).size(), expected) << "pose " << at << (inside ? ", the foot" : ", beside the legs");
        }
        ++at;
    }
}

/*
 * Checks how polygon outlines are split into convex pieces and how the resulting collider shapes
 * behave in the physics world. The first tests call the splitter directly and judge its pieces
 * with the area and convexity helpers below. The later ones build objects, call Step so the world
 * takes them in, then move, turn, rescale or reshape them and Step again before reading results.
 * Hits grows by one entry when a contact begins and keeps it after the contact ends, so its size
 * tells a new contact from a continuing one.
 */
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

using namespace engine;
using Outline = std::vector<Vec2>;

namespace {

// Shoelace sum: positive for counter-clockwise points, negative for clockwise ones, so the sign
// also tells the winding. The unit square gives 1, its reverse -1. An empty outline skips the
// loop, so the modulo by zero is not reached, and gives 0.
float Area(const Outline& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return a * 0.5f;
}

// Takes the cross product of each pair of neighbouring edges, wrapping round the end; a clearly
// negative one is a right turn. The small tolerance lets collinear points and rounding through.
// Two points also pass, which is why the piece test checks the point count separately.
bool ConvexCcw(const Outline& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-5f) return false;
    }
    return true;
}

// A "U": two arms 1 wide with a 2-wide gap between them above a 1-high base.
const Outline kU = {{-2, 0}, {2, 0}, {2, 3}, {1, 3}, {1, 1}, {-1, 1}, {-1, 3}, {-2, 3}};
// Two legs joined at the hip (an inverted "V"), the gap between them open downwards.
const Outline kLegs = {{-1, 0}, {-0.6f, 0}, {0, 1.2f}, {0.6f, 0}, {1, 0}, {0.2f, 2.5f}, {-0.2f, 2.5f}};

// Gives 2 * tips points counter-clockwise from (1, 0), with radius 1 at even indices and 0.4 at
// odd ones. Every inner point is a reflex corner, so the star cannot stay one convex piece.
Outline Star(int tips) {
    Outline p;
    for (int i = 0; i < tips * 2; ++i) {
        float r = i % 2 ? 0.4f : 1.0f, a = float(i) * 3.14159265f / float(tips);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

}  // namespace

// --- Splitting outlines ---

struct OutlineCase {
    const char* name;
    Outline outline;
    float area;  // expected total area of the pieces; < 0: only "no crash, valid pieces"
};

class ConvexPiecesTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(ConvexPiecesTest, PiecesAreConvexSmallAndCoverTheOutline) {
    auto pieces = Physics2D::ConvexPieces(GetParam().outline);
    float total = 0;
    for (auto& piece : pieces) {
        // Checked for every piece, even in cases without an expected area. A positive area also
        // proves the piece is counter-clockwise, whatever the winding of the outline it came from.
        EXPECT_GE(piece.size(), 3u);
        EXPECT_LE(piece.size(), 8u);
        EXPECT_TRUE(ConvexCcw(piece));
        EXPECT_GT(Area(piece), 0);
        total += Area(piece);
    }
    // A sum that matches rules out lost parts, and overlaps that are not offset by a loss. For an
    // expected 0 it means no piece worth noticing may come out.
    if (GetParam().area >= 0) {
        EXPECT_NEAR(total, GetParam().area, 1e-3f);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// "U" is a 4 x 1 base plus two 1 x 2 arms: 4 + 2 + 2 = 8, and the clockwise copy must give +8 too.
// The bow tie crosses itself and its signed halves cancel, so it has no useful total. "WithNaN"
// expects the unit square that remains once the NaN point is left out.
INSTANTIATE_TEST_SUITE_P(
    Physics, ConvexPiecesTest,
    ::testing::Values(OutlineCase{"U", kU, 8}, OutlineCase{"UClockwise", Outline(kU.rbegin(), kU.rend()), 8},
                      OutlineCase{"Legs", kLegs, Area(kLegs)}, OutlineCase{"Star", Star(7), Area(Star(7))},
                      OutlineCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
                      OutlineCase{"RepeatedAndCollinearPoints",
                                  {{0, 0}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, 1},
                      OutlineCase{"Empty", {}, 0}, OutlineCase{"TwoPoints", {{0, 0}, {1, 1}}, 0},
                      OutlineCase{"AllOnALine", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
                      OutlineCase{"Sliver", {{0, 0}, {1, 0}, {2, 1e-9f}}, 0},
                      OutlineCase{"BowTie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, -1},
                      OutlineCase{"WithNaN", {{0, 0}, {1, 0}, {kNaN, 1}, {1, 1}, {0, 1}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The angle step is a full turn divided by 40. The circle is already convex, so only the limit of
// eight points forces a split.
TEST(ConvexPieces, ManyPointsBecomeSeveralPiecesOfAtMostEight) {
    Outline circle;
    for (int i = 0; i < 40; ++i) circle.push_back({std::cos(float(i) * 0.15708f), std::sin(float(i) * 0.15708f)});
    auto pieces = Physics2D::ConvexPieces(circle);
    EXPECT_GT(pieces.size(), 1u);
    for (auto& p : pieces) EXPECT_LE(p.size(), 8u);
}

// --- Outlines in the world ---

struct GapCase {
    const char* name;
    Outline outline;
    Vec2 ball;
    float radius;
    bool touches;
};

// PhysicsTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OutlineContactTest : public PhysicsTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(OutlineContactTest, OnlyThePiecesTouch) {
    auto* walker = GameObject::Create("walker");
    walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    walker->AddComponent<PolygonCollider2D>()->SetPoints(GetParam().outline);
    walker->AddComponent<HitRecorder>();
    // Starts far above every outline, so the first Step sees no contact and any hit comes from the
    // move to the tested place.
    GameObject* ball = Ball("ball", {0, 10}, GetParam().radius);
    Step();
    Place(ball, GetParam().ball);
    Step();
    // One hit even if the ball overlaps several pieces: contacts count per collider, not per
    // piece.
    EXPECT_EQ(Hits(walker).size(), GetParam().touches ? 1u : 0u);
}

// "UGapLow" has its lowest point at 1.6 - 0.5 = 1.1, just above the base top at 1; "UBase" reaches
// down to 0.8 and touches. In "LegsGap" the ball's centre is about 0.4 from either inner leg edge,
// twice its radius.
INSTANTIATE_TEST_SUITE_P(Physics, OutlineContactTest,
                         ::testing::Values(GapCase{"UGap", kU, {0, 2}, 0.5f, false},
                                           GapCase{"UGapLow", kU, {0, 1.6f}, 0.5f, false},
                                           GapCase{"UBase", kU, {0, 1.3f}, 0.5f, true},
                                           GapCase{"URightArm", kU, {0.7f, 2.5f}, 0.5f, true},
                                           GapCase{"ULeftArm", kU, {-1.5f, 2.5f}, 0.2f, true},
                                           GapCase{"LegsGap", kLegs, {0, 0.3f}, 0.2f, false},
                                           GapCase{"LegsLeftLeg", kLegs, {-0.8f, 0.2f}, 0.1f, true},
                                           GapCase{"LegsHip", kLegs, {0, 1.5f}, 0.1f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger outline is exactly where its points are: a ball a few
// thousandths away stays clear (no padding skin around the polygon) and one
// as far inside touches.
TEST_F(PhysicsTest, TriggerOutlineTouchesExactlyAtItsEdge) {
    for (float gap : {0.004f, -0.004f}) {
        auto* walker = GameObject::Create("walker");
        walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
        walker->AddComponent<PolygonCollider2D>()->SetPoints({{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}});
        walker->AddComponent<HitRecorder>();
        GameObject* ball = Ball("ball", {0, 10}, 0.2f);
        Step();
        // The right edge is at 0.5 and the radius is 0.2, so a centre at 0.7 would just touch; the
        // gap shifts it to either side of that.
        Place(ball, {0.7f + gap, 0.5f});
        Step();
        EXPECT_EQ(Hits(walker).size(), gap < 0 ? 1u : 0u) << "gap " << gap;
        GameObject::Destroy(walker);
        GameObject::Destroy(ball);
        Step();
    }
}

// The inner leg edges close in on the ball as it rises. At y = 0.6 they are about 0.27 from its
// centre, still clear of the 0.2 radius; near y = 0.75 they touch. Moving on through the body must
// not add a second hit.
TEST_F(PhysicsTest, BallPassesThroughTheGapBetweenTheLegsUntouched) {
    auto* walker = GameObject::Create("walker");
    walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    walker->AddComponent<PolygonCollider2D>()->SetPoints(kLegs);
    walker->AddComponent<HitRecorder>();
    GameObject* ball = Ball("ball", {0, -2}, 0.2f);
    for (float y = -2; y <= 0.6f; y += 0.05f) {
        Place(ball, {0, y});
        Step();
    }
    EXPECT_TRUE(Hits(walker).empty());
    for (float y = 0.6f; y <= 1.5f; y += 0.05f) {
        Place(ball, {0, y});
        Step();
    }
    EXPECT_EQ(Hits(walker).size(), 1u);
}

TEST_F(PhysicsTest, BadOutlinesGiveNoShapeAndNoCrash) {
    auto* go = GameObject::Create("bad");
    auto* poly = go->AddComponent<PolygonCollider2D>();
    go->AddComponent<HitRecorder>();
    Ball("ball", {0, 0}, 1);
    // No points, too few points, points on one line, and a triangle far too small to make a shape.
    // The same collider is reused, so the valid square afterwards shows that a bad outline does no
    // lasting harm.
    for (const Outline& o : {Outline{}, Outline{{0, 0}, {1, 0}}, Outline{{0, 0}, {1, 0}, {2, 0}},
                             Outline{{0, 0}, {1e-6f, 0}, {0, 1e-6f}}}) {
        poly->SetPoints(o);
        Step();
        EXPECT_FALSE(poly->inWorld());
    }
    EXPECT_TRUE(Hits(go).empty());
    poly->SetPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    Step();
    EXPECT_TRUE(poly->inWorld());
    EXPECT_EQ(Hits(go).size(), 1u);
}

TEST_F(PhysicsTest, ZeroScaleRemovesTheShapeUntilScaledBack) {
    GameObject* wall = Box("wall", {0, 0});
    Ball("ball", {0, 0});
    // Set before the first Step, so the wall has no earlier contact and the single hit at the end
    // can only come from scaling back.
    wall->transform.localScale = {0, 0, 1};
    Step();
    EXPECT_FALSE(wall->GetComponent<Collider2D>()->inWorld());
    EXPECT_TRUE(Hits(wall).empty());
    wall->transform.localScale = {1, 1, 1};
    Step();
    EXPECT_EQ(Hits(wall).size(), 1u);
}

// --- Following the transform ---

struct PoseCase {
    const char* name;
    Vec3 scale;
    Vec3 euler;
    bool throughParent;  // the pose is on the parent, the collider on a child
    Vec2 inside;         // a point the piece must cover
    Vec2 outside;        // and one it must not
};

class PoseTest : public PhysicsTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseTest, ShapeFollowsPositionRotationScaleAndMirror) {
    // A unit box whose centre sits 1.5 to the right of its object.
    auto* root = GameObject::Create("root");
    root->transform.localPosition = {10, 0, 0};
    GameObject* holder = root;
    if (GetParam().throughParent) holder = GameObject::Create("child", &root->transform);
    // The pose goes on the root in both variants. With throughParent the collider's own object
    // keeps an identity transform and must take the pose from its parent.
    auto* t = &root->transform;
    t->localScale = GetParam().scale;
    t->localEulerAngles = GetParam().euler;
    auto* box = holder->AddComponent<BoxCollider2D>();
    box->offset = {1.5f, 0};
    Step();
    Vec2 in = GetParam().inside + Vec2{10, 0}, out = GetParam().outside + Vec2{10, 0};
    EXPECT_EQ(Physics2D::OverlapPoint(in), box) << in.x << "," << in.y;
    EXPECT_EQ(Physics2D::OverlapPoint(out), nullptr) << out.x << "," << out.y;

    // And a ball placed there reports.
    GameObject* ball = Ball("ball", in, 0.05f);
    Step();
    EXPECT_EQ(Hits(ball).size(), 1u);
}

// The pose applies to the offset as well as the size. "Scaled2" puts the centre at 3 and covers x
// 2 to 4, so 3.9 is inside and the unscaled centre 1.5 is outside. "StretchedY" has a half height
// of 1.5, between the probes at 1.4 and 1.6.
INSTANTIATE_TEST_SUITE_P(
    Physics, PoseTest,
    ::testing::Values(PoseCase{"Plain", {1, 1, 1}, {0, 0, 0}, false, {1.5f, 0}, {-1.5f, 0}},
                      PoseCase{"MirroredByTurn", {1, 1, 1}, {0, 180, 0}, false, {-1.5f, 0}, {1.5f, 0}},
                      PoseCase{"MirroredParent", {1, 1, 1}, {0, 180, 0}, true, {-1.5f, 0}, {1.5f, 0}},
                      PoseCase{"NegativeScale", {-1, 1, 1}, {0, 0, 0}, false, {-1.5f, 0}, {1.5f, 0}},
                      PoseCase{"Rotated90", {1, 1, 1}, {0, 0, 90}, false, {0, 1.5f}, {1.5f, 0}},
                      PoseCase{"Scaled2", {2, 2, 1}, {0, 0, 0}, true, {3.9f, 0.9f}, {1.5f, 0}},
                      PoseCase{"StretchedY", {1, 3, 1}, {0, 0, 0}, false, {1.5f, 1.4f}, {1.5f, 1.6f}},
                      PoseCase{"MirroredAndScaled", {2, 1, 1}, {0, 180, 0}, false, {-3.9f, 0}, {3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ScalingTheBoxMakesItReachTheBall) {
    GameObject* wall = Box("wall", {0, 0});
    // The ball's left side is at 0.9 - 0.2 = 0.7, between the wall's old and new right edges.
    GameObject* ball = Ball("ball", {0.9f, 0}, 0.2f);
    Step();
    EXPECT_TRUE(Hits(ball).empty());
    wall->transform.localScale = {2, 1, 1};  // right edge 0.5 -> 1.0
    Step();
    EXPECT_EQ(Hits(ball), std::vector<std::string>{"wall"});
}

TEST_F(PhysicsTest, ABallShrinkingInsideATriggerIsNotANewContact) {
    GameObject* wall = Box("wall", {0, 0}, {4, 4});
    GameObject* ball = Ball("ball", {0, 0}, 0.5f);
    for (int i = 0; i < 20; ++i) {
        // Runs from 1 down to 0.24. The ball stays well inside the wall throughout, so each resize
        // must keep the contact going rather than end it and begin another.
        float s = 1.0f - 0.04f * float(i);
        ball->transform.localScale = {s, s, 1};
        Step();
    }
    EXPECT_EQ(Hits(wall).size(), 1u);
    EXPECT_EQ(Hits(ball).size(), 1u);
}

TEST_F(PhysicsTest, AMirroredOutlineMatchesItsSprite) {
    // An outline that sticks out to the right (a kicking foot); turning the
    // walker about the vertical axis moves the foot to the left.
    auto* walker = GameObject::Create("walker");
    walker->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
    walker->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}});
    walker->AddComponent<HitRecorder>();
    GameObject* ball = Ball("ball", {1.6f, 0.25f}, 0.1f);
    Step();
    EXPECT_EQ(Hits(walker).size(), 1u);
    walker->transform.localEulerAngles = {0, 180, 0};
    Step();
    // The old contact has to be over before the ball moves to the mirrored foot, or the second hit
    // would not count as a new one.
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    Place(ball, {-1.6f, 0.25f});
    Step();
    EXPECT_EQ(Hits(walker).size(), 2u);
}

// Movement across the field: entries, boundaries, arrivals and turn-backs.
#include "test_field_fixture.h"

namespace field_test {
namespace {

class MoveTest : public FieldTest {
protected:
    MoveObjects* Walker(float speed = 1.0f, bool flip = true, float offset = 2.0f) {
        WalkerDef d;
        d.speed = speed;
        d.allowFlipY = flip;
        d.offset = offset;
        return MakeWalker(d)->GetComponent<MoveObjects>();
    }
    static float X(MoveObjects* m) { return m->transform()->position().x; }
    static bool FacesLeft(MoveObjects* m) { return m->transform()->localEulerAngles.y == 180.0f; }

    /// Runs one arrival at the right end from x = 0 (off the boundary, so a
    /// turn-back, which stays put, is told apart from a re-entry).
    static void ArriveRight(MoveObjects* m) {
        m->transform()->SetPosition({0, m->transform()->position().y, 0});
        m->speed = 0;
        m->StartRoutine(m->EndTowardsRight());
        engine::Engine::Frame(engine::Time::fixedDeltaTime);
    }
};

TEST_F(MoveTest, FirstFrameTakesCameraAndEntersTwoFramesLater) {
    MoveObjects* m = nullptr;
    LoadBare([&] { m = Walker(0.0f); });
    m->transform()->SetPosition({1.0f, 1.0f, 0.5f});
    engine::Engine::Frame(0.01f);
    EXPECT_FLOAT_EQ(m->cameraRect.xMin(), -3.0f);
    EXPECT_FLOAT_EQ(m->cameraRect.xMax(), 3.0f);
    engine::Engine::Frame(0.01f);
    EXPECT_FLOAT_EQ(X(m), 1.0f) << "not entered before the second frame has passed";
    engine::Engine::Frame(0.01f);
    EXPECT_FLOAT_EQ(X(m), -5.0f) << "offset 2 outside a -3..3 view";
    EXPECT_FLOAT_EQ(m->transform()->position().z, 0.0f);
    EXPECT_FLOAT_EQ(m->transform()->position().y, 1.0f) << "the lane never changes";
}


TEST_F(MoveTest, OffsetTwoArrivesAtFiveAndMinusFive) {
    MoveObjects* m = nullptr;
    int arrivals = 0;
    float arrivedAt = 0;
    LoadBare([&] { m = Walker(5.0f, false); });
    m->OnReachEndPosition.Add([&] { ++arrivals; arrivedAt = X(m); });
    engine::Engine::RunFrames(3);
    // Right: no manager and no flip, so it re-enters on the left.
    for (int i = 0; i < 200 && arrivals == 0; ++i) engine::Engine::Frame(0.02f);
    ASSERT_EQ(arrivals, 1);
    EXPECT_FLOAT_EQ(arrivedAt, 5.0f) << "stopped exactly on the boundary";
    EXPECT_FLOAT_EQ(X(m), -5.0f);
    // Left: a walker sent left turns back at -5.
    m->currentDirection = {-1, 0};
    m->transform()->SetPosition({-4.5f, 1.0f, 0});
    for (int i = 0; i < 50 && arrivals == 1; ++i) engine::Engine::Frame(0.02f);
    ASSERT_EQ(arrivals, 2);
    EXPECT_FLOAT_EQ(arrivedAt, -5.0f);
    EXPECT_EQ(m->currentDirection, (Vec2{1, 0})) << "the left end always turns back";
    EXPECT_FALSE(FacesLeft(m));
}

TEST_F(MoveTest, BoundaryIsStrictAndArrivalComesOncePerCrossing) {
    MoveObjects* m = nullptr;
    int arrivals = 0;
    LoadBare([&] { m = Walker(0.0f, false); });
    m->OnReachEndPosition.Add([&] { ++arrivals; });
    engine::Engine::RunFrames(3);
    // Standing exactly on either boundary is not past it.
    for (float x : {5.0f, -5.0f}) {
        m->transform()->SetPosition({x, 1.0f, 0});
        engine::Engine::RunFrames(20, 0.02f);
        EXPECT_EQ(arrivals, 0) << x;
        EXPECT_FLOAT_EQ(X(m), x);
    }
    // Crossings at speed: each raises the event exactly once.
    m->speed = m->initialSpeed = 4.0f;  // the walker's Walk restores initialSpeed on arrival
    m->SetDirection();
    engine::Engine::RunFor(3 * 10.0f / 4.0f + 0.5f, 0.02f);
    EXPECT_EQ(arrivals, 3);
}

TEST_F(MoveTest, SpeedZeroHoldsStillWithoutArrival) {
    MoveObjects* m = nullptr;
    int arrivals = 0;
    LoadBare([&] { m = Walker(0.0f); });
    m->OnReachEndPosition.Add([&] { ++arrivals; });
    engine::Engine::RunFor(2.0f, 0.02f);
    EXPECT_FLOAT_EQ(X(m), -5.0f);
    EXPECT_EQ(arrivals, 0);
}

// Share of entries from the right and of turn-backs at the right end, over
// many runs with a fixed seed, for each direction rule.
struct RuleCase {
    const char* name;
    bool manager;
    int score;        // 15 and more: the Any rule
    bool allowFlip;
    double rightEntries, turnBacks;  // expected shares
};

class MoveRuleTest : public MoveTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(MoveRuleTest, EntriesAndTurnBacks) {
    const RuleCase& c = GetParam();
    SCOPED_TRACE(c.name);
    MoveObjects* m = nullptr;
    GameConstants::GameScore = c.score;
    if (c.manager) LoadWithManager([&](GameManagerGM*) { m = Walker(0.0f, c.allowFlip); });
    else LoadBare([&] { m = Walker(0.0f, c.allowFlip); });
    GameConstants::GameScore = c.score;
    engine::Engine::RunFrames(3);

    const int runs = 1000;
    int right = 0;
    for (int i = 0; i < runs; ++i) {
        m->SetDirection();
        const float rightEdge = m->cameraRect.xMax() + m->offset, leftEdge = m->cameraRect.xMin() - m->offset;
        const bool fromRight = X(m) == rightEdge;
        ASSERT_TRUE(fromRight || X(m) == leftEdge);
        EXPECT_EQ(FacesLeft(m), fromRight);
        EXPECT_EQ(m->currentDirection, (Vec2{fromRight ? -1.0f : 1.0f, 0}));
        right += fromRight;
    }
    int turned = 0;
    for (int i = 0; i < runs; ++i) {
        // Each arrival after the first is an escape; keep the game going.
        if (manager) manager->HandBalls = kHand;
        ArriveRight(m);
        if (X(m) == 0.0f) {
            ++turned;
            EXPECT_TRUE(FacesLeft(m));
            EXPECT_EQ(m->currentDirection, (Vec2{-1, 0}));
        }
    }
    EXPECT_NEAR(double(right) / runs, c.rightEntries, 0.05) << c.name;
    EXPECT_NEAR(double(turned) / runs, c.turnBacks, 0.05) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, MoveRuleTest,
                         ::testing::Values(RuleCase{"Left", true, 0, true, 0.0, 0.0},
                                           RuleCase{"Any", true, 15, true, 0.3, 0.3},
                                           RuleCase{"AnyNoFlip", true, 15, false, 0.3, 0.0},
                                           RuleCase{"NoManager", false, 15, true, 0.0, 0.3},
                                           RuleCase{"NoManagerNoFlip", false, 0, false, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveTest, DeactivatedInsideArrivalIsLeftAtAnEdgeReadyToGo) {
    MoveObjects* m = nullptr;
    LoadBare([&] { m = Walker(6.0f, false); });
    m->OnReachEndPosition.Add([&] { m->gameObject()->SetActive(false); });
    engine::Engine::RunFor(3.0f, 0.02f);
    EXPECT_FALSE(m->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(X(m), -5.0f);
    EXPECT_EQ(m->currentDirection, (Vec2{1, 0}));
    m->gameObject()->SetActive(true);
    engine::Engine::RunFrames(5, 0.02f);
    EXPECT_GT(X(m), -5.0f) << "walks on after activation, without a new first-frame entry";
}

}  // namespace
}  // namespace field_test

// Swipe detection and the aiming line: the swipe vector's sign, taps, the
// accepted cone, releases over the UI and where the dots go.
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "test_ball_fixture.h"

using namespace ball_test;

namespace {

// Drives the swipe handler and the aiming line with scripted pointer input, one engine frame per
// step, then checks the recorded events and the dots. Load comes first in each test, because the
// handlers are found and the log attached only there. World points go in as canvas positions, and
// swipe vectors come back as start minus finger, so an upward swipe has a negative y. The last two
// tests skip the pointer and place the dots directly.
constexpr Vec3 kickPoint{0, -3.6f, 0};

class AimTest : public BallTest {
protected:
    // The scene must be built and started before the handlers can be found by name. Attaching the
    // log last keeps events raised during start-up out of it.
    void Load() {
        LoadCore([](GameManagerGM* m) { BuildGameLauncher(m); });
        StartUp();
        swipe = engine::GameObject::Find("SwipeHandler")->GetComponent<SwipeHandler>();
        aim = engine::GameObject::Find("TrajectoryHandler")->GetComponent<TrajectoryHandler>();
        log.Attach();
    }
    int ActiveDots() const {
        int n = 0;
        for (auto* d : aim->trajectoryDots) n += d->activeSelf() ? 1 : 0;
        return n;
    }
    SwipeHandler* swipe = nullptr;
    TrajectoryHandler* aim = nullptr;
    // The attached listeners hold this object's address, so it must outlive them; TearDown clears
    // the static events before the fixture is destroyed.
    EventLog log;
};

TEST_F(AimTest, EnablingTheAimSwitchesSwipingOnAndDisablingOff) {
    Load();
    EXPECT_TRUE(SwipeHandler::CanSwipe());
    ASSERT_EQ(int(aim->trajectoryDots.size()), aim->NumberOfTrajectoryDots);
    EXPECT_EQ(ActiveDots(), 0);
    aim->SetEnabled(false);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    Swipe(kickPoint, {{0, -2.6f, 0}, {0, -0.6f, 0}});
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(log.fired.empty());
    aim->SetEnabled(true);
    EXPECT_TRUE(SwipeHandler::CanSwipe());
    Swipe(kickPoint, {{0, -0.6f, 0}});
    // One set of handlers even after a second enable.
    EXPECT_EQ(log.fired.size(), 1u);
}

TEST_F(AimTest, SwitchedOffRaisesNothingAndKeepsStartPosition) {
    Load();
    // Gives startPosition a value of its own, so the comparison at the end would notice an
    // overwrite by the second swipe.
    Swipe({0.5f, -3, 0}, {{0.5f, -2, 0}});
    ASSERT_EQ(log.started.size(), 1u);
    const Vec3 before = swipe->startPosition;
    SwipeHandler::SetCanSwipe(false);
    // Assignment empties the four lists but leaves the log at the same address, so listeners from
    // Load still write into it.
    log = {};
    log.Attach();
    Swipe({-1, -4, 0}, {{-1, -3, 0}, {-1, -1, 0}});
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(log.swiped.empty());
    EXPECT_TRUE(log.ended.empty());
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(swipe->startPosition, before);
}

TEST_F(AimTest, SwipingSwitchedOffMidSwipeTakesTheLineDownAndKicksNothing) {
    Load();
    engine::Input::PointerPress(Canvas(kickPoint));
    engine::Engine::Frame(1 / 60.f);
    engine::Input::PointerMove(Canvas({0, -2.0f, 0}));
    engine::Engine::Frame(1 / 60.f);
    ASSERT_EQ(ActiveDots(), aim->NumberOfTrajectoryDots);
    SwipeHandler::SetCanSwipe(false);  // e.g. the pause screen opens under the finger
    // No pointer event comes between the switch and this frame: the line has to go while the
    // finger is still down.
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(ActiveDots(), 0);
    engine::Input::PointerRelease(Canvas({0, -1.0f, 0}));
    engine::Engine::RunFrames(3);
    EXPECT_EQ(ActiveDots(), 0);
    EXPECT_TRUE(log.ended.empty());
    EXPECT_TRUE(log.fired.empty());
}

TEST_F(AimTest, TapShowsDotsAtTheHandlerAndFiresNothing) {
    Load();
    engine::Input::PointerPress(Canvas({0.3f, -3.0f, 0}));
    engine::Engine::Frame(1 / 60.f);
    ASSERT_EQ(log.started.size(), 1u);
    // The start is reported at z -10 although the pressed point has z 0; the swipe vectors still
    // have z 0.
    ExpectVec(log.started[0], {0.3f, -3.0f, -10});
    EXPECT_EQ(ActiveDots(), aim->NumberOfTrajectoryDots);
    for (auto* d : aim->trajectoryDots) ExpectVec(d->transform.position(), aim->transform()->position());
    // Holding still: no OnSwipe.
    engine::Engine::RunFrames(3);
    EXPECT_TRUE(log.swiped.empty());
    engine::Input::PointerRelease(Canvas({0.3f, -3.0f, 0}));
    engine::Engine::Frame(1 / 60.f);
    ASSERT_EQ(log.ended.size(), 1u);
    // A tap still ends as a swipe, with a zero vector; it is the aim that declines to fire it.
    ExpectVec(log.ended[0], {0, 0, 0});
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(ActiveDots(), 0);
}

TEST_F(AimTest, StraightUpSwipeGivesDownwardVectorAndFiresItOnce) {
    Load();
    Swipe({0, -3.5f, 0}, {{0, -2.5f, 0}, {0, -1.5f, 0}, {0, -0.5f, 0}});
    ASSERT_EQ(log.ended.size(), 1u);
    // Start minus release: -3.5 - (-0.5) = -3. The vector spans the whole swipe, not the last
    // move.
    ExpectVec(log.ended[0], {0, -3, 0});
    // One raise per move; the release at the last point adds none.
    ASSERT_EQ(log.swiped.size(), 3u);
    ExpectVec(log.swiped[0], {0, -1, 0});
    ASSERT_EQ(log.fired.size(), 1u);
    EXPECT_EQ(log.fired[0], log.ended[0]);
    EXPECT_EQ(ActiveDots(), 0);
}

// Finger movement direction (degrees from +x, counter-clockwise) and whether
// it is a kick with the cone widened by offsetRotation or not.
struct ConeCase {
    float fingerDegrees;
    float offsetRotation;
    bool fires;
};

class AimConeTest : public AimTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(AimConeTest, ReleaseFiresOnlyInsideTheCone) {
    const ConeCase c = GetParam();
    Load();
    // Set after Load, since the component does not exist before it.
    aim->offsetRotation = c.offsetRotation;
    const float r = c.fingerDegrees * engine::Deg2Rad;
    const Vec3 from{0, -1, 0};
    // Two units in the given direction, far longer than the 0.2 that is too short to fire, so the
    // angle alone decides.
    const Vec3 to{from.x + 2 * std::cos(r), from.y + 2 * std::sin(r), 0};
    Swipe(from, {to});
    EXPECT_EQ(log.fired.size(), c.fires ? 1u : 0u) << c.fingerDegrees << " deg, offset " << c.offsetRotation;
    // While held, the dots were hidden exactly when the aim was not valid.
    EXPECT_EQ(aim->IsValidAim(from - to), c.fires);
}

// An offset of 10 lowers both ends of the upper half-circle, giving -10 to 190 degrees. So -170.5,
// which is 189.5, fires, while -169, which is 191, does not.
INSTANTIATE_TEST_SUITE_P(Cone, AimConeTest,
                         ::testing::Values(ConeCase{90, 0, true}, ConeCase{30, 0, true}, ConeCase{150, 0, true},
                                           ConeCase{0.5f, 0, true}, ConeCase{-5, 0, false},
                                           ConeCase{-90, 0, false}, ConeCase{-5, 10, true},
                                           ConeCase{-170.5f, 10, true}, ConeCase{-169, 10, false}, ConeCase{-9.5f, 10, true},
                                           ConeCase{-11, 10, false}, ConeCase{-60, 10, false}));

TEST_F(AimTest, DownwardDragHidesTheDots) {
    Load();
    aim->offsetRotation = 10;
    engine::Input::PointerPress(Canvas({0, 0, 0}));
    engine::Engine::Frame(1 / 60.f);
    engine::Input::PointerMove(Canvas({0, 1, 0}));
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(ActiveDots(), aim->NumberOfTrajectoryDots);
    // The finger is now at about -79 degrees from the press point, outside even the widened cone,
    // so dots already on show must go.
    engine::Input::PointerMove(Canvas({0.2f, -1, 0}));
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(ActiveDots(), 0);
    engine::Input::PointerRelease(Canvas({0.2f, -1, 0}));
    engine::Engine::Frame(1 / 60.f);
    EXPECT_TRUE(log.fired.empty());
}

TEST_F(AimTest, ShortSwipeFiresNothingAndLeavesDotsAtTheHandler) {
    Load();
    engine::Input::PointerPress(Canvas({0, -3, 0}));
    engine::Engine::Frame(1 / 60.f);
    engine::Input::PointerMove(Canvas({0, -2.8f, 0}));
    engine::Engine::Frame(1 / 60.f);
    // The 0.2 move does raise OnSwipe, so the dots stay put because of the swipe's length, not for
    // want of an event.
    ASSERT_EQ(log.swiped.size(), 1u);
    for (auto* d : aim->trajectoryDots) ExpectVec(d->transform.position(), aim->transform()->position());
    engine::Input::PointerRelease(Canvas({0, -2.8f, 0}));
    engine::Engine::Frame(1 / 60.f);
    EXPECT_TRUE(log.fired.empty());
}

TEST_F(AimTest, ReleaseOverUiFiresNothing) {
    Load();
    auto* canvas = engine::UI::CreateCanvas("TestCanvas", 5);
    auto* button = engine::UI::CreateElement("button", canvas);
    auto* rect = button->GetComponent<engine::RectTransform>();
    rect->sizeDelta = {300, 300};
    rect->anchoredPosition = {0, 0};  // canvas centre = world (0, 0)
    button->AddComponent<engine::PointerHandler>();
    engine::Engine::Frame(1 / 60.f);
    // Same swipe, first released over the element, then beside it.
    Swipe({0, -3, 0}, {{0, -1.5f, 0}, {0, 0, 0}});
    EXPECT_TRUE(log.fired.empty());
    // The swipe still ends with its event; only the kick is held back.
    ASSERT_EQ(log.ended.size(), 1u);
    Swipe({2, -3, 0}, {{2, -1.5f, 0}, {2, 0, 0}});
    EXPECT_EQ(log.fired.size(), 1u);
}

TEST_F(AimTest, DotsSitOnTheBallCurve) {
    Load();
    const Vec3 origin = aim->transform()->position();
    const engine::Vec2 dir{-0.8f, -2.5f};
    aim->SetTrajectoryPoints(origin, dir);
    const float g = engine::Physics2D::gravity.Length();
    const float a = dir.Length();
    const float th = std::atan2(dir.y, dir.x);
    ASSERT_EQ(ActiveDots(), aim->NumberOfTrajectoryDots);
    for (int i = 0; i < aim->NumberOfTrajectoryDots; ++i) {
        // Dots are 0.1 apart in curve time, and the first is already one step away from the
        // origin.
        const float t = 0.1f * float(i + 1);
        // The whole sum is subtracted because dir points against the flight. That turns the
        // gravity term into added height, so the curve bends upward.
        const Vec3 want{origin.x - a * t * std::cos(th), origin.y - (a * t * std::sin(th) - 0.5f * g * t * t), 0};
        SCOPED_TRACE(i);
        ExpectVec(aim->trajectoryDots[i]->transform.position(), want);
        const float phi = std::atan2(dir.y - t * engine::Physics2D::gravity3D.Length(), dir.x) * engine::Rad2Deg;
        // Compares angles modulo 360, so that 253 and -107 count as equal.
        EXPECT_NEAR(std::remainder(aim->trajectoryDots[i]->transform.eulerAngles().z - phi, 360.0f), 0, 1e-3f);
    }
}

TEST_F(AimTest, DotsFollowTheGravitySetting) {
    Load();
    engine::Physics2D::gravity = {0, -4};
    const Vec3 origin = aim->transform()->position();
    aim->SetTrajectoryPoints(origin, {0, -2});
    // t = 0.5: y = y0 + 2 * 0.5 + 0.5 * 4 * 0.25
    ExpectVec(aim->trajectoryDots[4]->transform.position(), {origin.x, origin.y + 1.5f, 0});
    // Gravity is static and would outlast this test's scene. ExpectVec does not abort on failure,
    // so this line is still reached.
    engine::Physics2D::Reset();
}

}  // namespace

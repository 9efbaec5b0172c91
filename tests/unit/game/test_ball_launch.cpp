// The launcher: what a release makes, the pause flag, an empty hand, the
// sideways drag and its hand-over of swiping.
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "test_ball_fixture.h"

using namespace ball_test;

namespace {

// Feeds a launcher swipes, raw pointer input and direct calls, then checks how many balls the
// active scene holds, where the launcher stands and whether swiping is allowed. Every test has to
// call Load first: it builds and starts the scene before looking the launcher up, and spawner is
// null until then. Tests that expect a ball also fill HandBalls beforehand, because an empty hand
// makes none.
class LaunchTest : public BallTest {
protected:
    void Load() {
        LoadCore([](GameManagerGM* m) { BuildGameLauncher(m); });
        StartUp();
        spawner = engine::GameObject::Find("launcher")->GetComponent<FootballSpawner>();
    }
    // Counts by component, not by name or tag, so the result is the total now in the scene and not
    // the number made since the last call.
    static int Balls() {
        int n = 0;
        for (auto& obj : engine::SceneManager::ActiveScene()->objects())
            if (obj->GetComponent<FootballHandler>()) ++n;
        return n;
    }
    /// A valid straight kick through the real swipe path.
    void KickBySwipe() { Swipe({0, -3.5f, 0}, {{0, -2.5f, 0}, {0, -1, 0}}); }

    FootballSpawner* spawner = nullptr;
};

TEST_F(LaunchTest, SwipeMakesABallAtTheLauncher) {
    Load();
    manager->HandBalls = 3;
    KickBySwipe();
    ASSERT_EQ(Balls(), 1);
    auto* ball = engine::GameObject::Find("ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->CompareTag("Football"));
    auto* h = ball->GetComponent<FootballHandler>();
    // The expected vector equals the swipe's start minus its end: -3.5 - (-1) = -2.5, so an upward
    // swipe gives a negative y.
    ExpectVec(h->Direction(), {0, -2.5f, 0});
    EXPECT_FLOAT_EQ(h->Speed(), spawner->PlayerSpeed);
    EXPECT_EQ(manager->HandBalls, 3) << "a kick takes no hand ball";
}

TEST_F(LaunchTest, ReleaseWithPauseFlagMakesNoBallAndClearsIt) {
    Load();
    manager->HandBalls = 3;
    GameConstants::pause = true;
    KickBySwipe();
    EXPECT_EQ(Balls(), 0);
    EXPECT_FALSE(GameConstants::pause);
    // Nothing resets the flag in between, so this identical kick works only if the first release
    // cleared it.
    KickBySwipe();
    EXPECT_EQ(Balls(), 1);
}

TEST_F(LaunchTest, EmptyHandMakesNoBall) {
    Load();
    manager->HandBalls = 0;
    spawner->SpawnPlayer({0, -3, 0});
    EXPECT_EQ(Balls(), 0);
    manager->HandBalls = 1;
    spawner->SpawnPlayer({0, -3, 0});
    EXPECT_EQ(Balls(), 1);
}

TEST_F(LaunchTest, DragKeepsOneUnitFromTheCameraEdges) {
    Load();
    const engine::Rect r = spawner->cameraRect;
    EXPECT_NEAR(r.xMin(), -2.8125f, 1e-4f);
    const float y = spawner->transform()->position().y;
    // Canvas x -> expected launcher x.
    const std::pair<float, float> cases[] = {
        {0, r.xMin() + 1}, {1080, r.xMax() - 1}, {-500, r.xMin() + 1}, {540, 0}, {700, 160 / 192.f}};
    // Canvas x 540 is world 0 and 192 canvas units make one world unit, so 700 gives 160 / 192 =
    // 0.833. Canvas 0 would give -2.8125 and is held at -1.8125; -500 must stop there too.
    for (auto [canvasX, want] : cases) {
        // The press lands away from the target, at 500 when the target is 540, so the move that
        // follows is always a real change.
        engine::Input::PointerPress({canvasX == 540 ? 500.0f : 540.0f, 1850});
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerMove({canvasX, 1850});
        engine::Engine::Frame(1 / 60.f);
        EXPECT_NEAR(spawner->transform()->position().x, want, 1e-4f) << canvasX;
        EXPECT_FLOAT_EQ(spawner->transform()->position().y, y);
        engine::Input::PointerRelease({canvasX, 1850});
        engine::Engine::Frame(1 / 60.f);
    }
}

TEST_F(LaunchTest, DragControlSwitchesSwipingOffUntilThreeFramesAfterRelease) {
    Load();
    ASSERT_TRUE(SwipeHandler::CanSwipe());
    // The drag strip along the bottom of the screen.
    engine::Input::PointerPress({300, 1880});
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    engine::Input::PointerMove({900, 1880});
    engine::Engine::Frame(1 / 60.f);
    // 900 maps to (900 - 540) / 192 = 1.875, just past the limit, so the clamp makes 1.8125 the
    // expected value.
    EXPECT_NEAR(spawner->transform()->position().x, engine::Clamp(360 / 192.f, -1.8125f, 1.8125f), 1e-4f);
    engine::Input::PointerRelease({900, 1880});
    // This frame handles the release itself; the wait covers the three frames after it.
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    engine::Engine::Frame(1 / 60.f);
    EXPECT_TRUE(SwipeHandler::CanSwipe());
    // The aim and the waiting ball moved with the launcher.
    EXPECT_FLOAT_EQ(engine::GameObject::Find("TrajectoryHandler")->transform.position().x,
                    spawner->transform()->position().x);
}

TEST_F(LaunchTest, EnableSwipeRunsThreeFramesAfterOnUpAndOnDownCancelsIt) {
    Load();
    spawner->OnDown();
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    spawner->OnUp();
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(SwipeHandler::CanSwipe());

    spawner->OnDown();
    spawner->OnUp();
    engine::Engine::RunFrames(1);
    spawner->OnDown();  // touched again before the wait ended
    // Five frames outlast the three-frame wait, so swiping would be back on if the second OnDown
    // had left the earlier wait running.
    engine::Engine::RunFrames(5);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    EXPECT_FALSE(spawner->swipeEnum);
}

TEST_F(LaunchTest, DisabledLauncherIgnoresKicks) {
    Load();
    // With balls in hand, only the disabled component can explain the missing ball.
    manager->HandBalls = 3;
    spawner->SetEnabled(false);
    KickBySwipe();
    EXPECT_EQ(Balls(), 0);
}

}  // namespace

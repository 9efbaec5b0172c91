#pragma once
// Shared set-up of the ball and aiming tests: the core fixture plus the UI
// pointer step and the physics world, the swipe statics back to their start
// values, and helpers that drive the pointer in world units.
#include <vector>

#include "GameCoreFixture.h"
#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "ball/SwipeHandler.h"
#include "ball/TrajectoryHandler.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/UI.h"

namespace ball_test {

using Tolvar::Brisko::FootballHandler;
using Tolvar::Brisko::FootballSpawner;
using Tolvar::Brisko::SwipeHandler;
using Tolvar::Brisko::TrajectoryHandler;
using engine::Vec3;

inline void ResetBallStatics() {
    SwipeHandler::SetCanSwipe(false);
    SwipeHandler::OnSwipeStarted.Clear();
    SwipeHandler::OnSwipe.Clear();
    SwipeHandler::OnSwipeEnded.Clear();
    TrajectoryHandler::OnEndFiring.Clear();
}

/// Records every raise of the three swipe events and of OnEndFiring.
struct EventLog {
    std::vector<Vec3> started, swiped, ended, fired;
    void Attach() {
        SwipeHandler::OnSwipeStarted.Add([this](Vec3 v) { started.push_back(v); }, this);
        SwipeHandler::OnSwipe.Add([this](Vec3 v) { swiped.push_back(v); }, this);
        SwipeHandler::OnSwipeEnded.Add([this](Vec3 v) { ended.push_back(v); }, this);
        TrajectoryHandler::OnEndFiring.Add([this](Vec3 v) { fired.push_back(v); }, this);
    }
};

class BallTest : public gamecore_test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        engine::UI::Install();
        engine::Physics2D::Install();
        ResetBallStatics();
    }
    void TearDown() override {
        ResetBallStatics();
        GameCoreTest::TearDown();
    }

    /// World point to canvas units through the main camera.
    static engine::Vec2 Canvas(Vec3 world) {
        Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    /// One frame each: press at `from`, move to each point, release at the last.
    static void Swipe(Vec3 from, std::vector<Vec3> path) {
        engine::Input::PointerPress(Canvas(from));
        engine::Engine::Frame(1 / 60.f);
        for (Vec3 p : path) {
            engine::Input::PointerMove(Canvas(p));
            engine::Engine::Frame(1 / 60.f);
        }
        engine::Input::PointerRelease(Canvas(path.empty() ? from : path.back()));
        engine::Engine::Frame(1 / 60.f);
    }
};

inline void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace ball_test

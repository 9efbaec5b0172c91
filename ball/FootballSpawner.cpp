/*
 * Turns accepted swipes into balls at the launcher and slides the launcher sideways under the drag
 * control. A swipe arrives through TrajectoryHandler::OnEndFiring, passes the pause test in
 * SpawnPlayer and the manager's test in Kick, and then puts its vector and the speed on the new
 * ball's handler. OnDown and OnUp bracket a drag with the static swipe switch.
 */
#include "ball/FootballSpawner.h"

#include "ball/FootballHandler.h"
#include "ball/SwipeHandler.h"
#include "ball/TrajectoryHandler.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "game/CameraTools.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"

namespace Tolvar::Brisko {

namespace {

// The launcher keeps this far from the screen's side edges.
constexpr float edgeMargin = 1.0f;

}  // namespace

void FootballSpawner::OnEnable() {
    // Removing this owner first keeps a repeated enable from kicking two balls per swipe.
    TrajectoryHandler::OnEndFiring.RemoveOwner(this);
    TrajectoryHandler::OnEndFiring.Add([this](engine::Vec3 d) { SpawnPlayer(d); }, this);
}

void FootballSpawner::OnDisable() {
    TrajectoryHandler::OnEndFiring.RemoveOwner(this);
}

void FootballSpawner::Start() { cameraRect = CameraTools::GetCameraSize(); }

void FootballSpawner::OnDown() {
    // A press within three frames of the last release must cancel the waiting routine, or it would
    // switch swiping on in mid-drag.
    if (swipeEnum) {
        StopRoutine(swipeEnum);
        swipeEnum.Reset();
    }
    SwipeHandler::SetCanSwipe(false);
}

void FootballSpawner::OnDrag() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Vec2 p = engine::Input::PointerPosition();
    float x = cam->ScreenToWorldPoint({p.x, p.y, 0}).x;
    // With a rectangle from -5 to 5, x stays within -4 to 4.
    x = engine::Clamp(x, cameraRect.xMin() + edgeMargin, cameraRect.xMax() - edgeMargin);
    engine::Vec3 pos = transform()->position();
    transform()->SetPosition({x, pos.y, pos.z});
}

void FootballSpawner::OnUp() { swipeEnum = StartRoutine(EnableSwipe()); }

engine::Routine FootballSpawner::EnableSwipe() {
    // The wait lets the release that ended the drag pass before SwipeHandler listens again.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    SwipeHandler::SetCanSwipe(true);
    OnSwipeEnabled();
}

void FootballSpawner::SpawnPlayer(engine::Vec3 direction) {
    if (GameConstants::pause) {
        // A release that closed the pause screen under the finger is no kick.
        GameConstants::pause = false;
        return;
    }
    Kick(direction);
}

engine::GameObject* FootballSpawner::MakeBall() {
    return PlayerPrefab ? engine::Instantiate(PlayerPrefab, transform()->position()) : nullptr;
}

void FootballSpawner::Kick(engine::Vec3 direction) {
    GameManagerGM* manager = GameManagerGM::Instance.get();
    if (!manager || !manager->IsBallAvailableToThrow()) return;
    engine::GameObject* ball = MakeBall();
    if (!ball) return;
    if (auto* handler = ball->GetComponent<FootballHandler>()) {
        handler->SetDirection(direction);
        handler->SetSpeed(PlayerSpeed);
    }
}

}  // namespace Tolvar::Brisko

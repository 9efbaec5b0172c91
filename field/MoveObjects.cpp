/*
 * Moves an object along a horizontal lane between two points outside the camera's view. Start runs
 * a routine that stores the camera rectangle and, two frames later, puts the object on an entry
 * edge. FixedUpdate then advances the body by currentDirection until the transform passes a
 * boundary, zeroes the direction and hands over to an end routine. That routine raises the arrival
 * event one fixed step later and chooses the next direction.
 */
#include "field/MoveObjects.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/CameraTools.h"
#include "game/GameManagerGM.h"

void MoveObjects::OnCreate() {
    if (!body2D) body2D = GetComponent<engine::Rigidbody2D>();
}

void MoveObjects::Start() { StartRoutine(FirstFrame()); }

engine::Routine MoveObjects::FirstFrame() {
    cameraRect = CameraTools::GetCameraSize();
    hasCameraRect_ = true;
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    SetDirection();
}

void MoveObjects::SetDirection() {
    if (GameManagerGM::Instance.get()) {
        switch (GameManagerGM::GetDirection()) {
            case Direction::Any:
                // 3 entries in 10 from the right.
                if (engine::GlobalRng().Range(0, 10) > 6) EnterFromRight();
                else EnterFromLeft();
                break;
            case Direction::Right: EnterFromRight(); break;
            case Direction::Left: EnterFromLeft(); break;
        }
        return;
    }
    // Without a game manager there is no direction rule to ask, so the object enters from the
    // left.
    EnterFromLeft();
}

void MoveObjects::BackToStartPosition() { SetDirection(); }

void MoveObjects::EnterFromLeft() {
    currentDirection = {1, 0};
    // The height is kept, so the object stays in its lane. With a left edge at -9 and an offset of
    // 1 it starts at x = -10.
    engine::Vec2 p{cameraRect.xMin() - offset, transform()->position().y};
    if (body2D) body2D->SetPosition(p);
    transform()->SetPosition({p.x, p.y, 0});
    Face(false);
}

void MoveObjects::EnterFromRight() {
    currentDirection = {-1, 0};
    engine::Vec2 p{cameraRect.xMax() + offset, transform()->position().y};
    // FixedUpdate moves from the body's position but tests the transform's, so both are put on the
    // entry point.
    if (body2D) body2D->SetPosition(p);
    transform()->SetPosition({p.x, p.y, 0});
    Face(true);
}

void MoveObjects::Face(bool left) { transform()->localEulerAngles = {0, left ? 180.0f : 0.0f, 0}; }

void MoveObjects::FixedUpdate() {
    // Before the first frame has taken the camera rectangle the boundaries
    // are not known yet; moving then could report a false arrival.
    if (!hasCameraRect_ || !body2D) return;
    body2D->MovePosition(body2D->position() + currentDirection * (speed * engine::Time::fixedDeltaTime));

    const engine::Vec3 p = transform()->position();
    if (p.x > cameraRect.xMax() + offset) {
        // Zeroing the direction holds the object at the end until the routine picks a new one. The
        // boundary test is strict, so standing exactly on the boundary does not count as another
        // arrival.
        currentDirection = {0, 0};
        body2D->SetPosition({cameraRect.xMax() + offset, p.y});
        StartRoutine(EndTowardsRight());
    } else if (p.x < cameraRect.xMin() - offset) {
        currentDirection = {0, 0};
        body2D->SetPosition({cameraRect.xMin() - offset, p.y});
        StartRoutine(EndTowardsLeft());
    }
}

engine::Routine MoveObjects::EndTowardsRight() {
    co_await engine::NextFixedStep{};
    OnReachEndPosition.Raise();
    const bool anyRule = !GameManagerGM::Instance.get() || GameManagerGM::GetDirection() == Direction::Any;
    // The draws 0, 1 and 2 turn the object round where it stands; otherwise SetDirection places it
    // on an entry edge again.
    if (anyRule && allowFlipY && engine::GlobalRng().Range(0, 10) <= 2) {
        currentDirection = {-1, 0};
        Face(true);
        co_return;
    }
    SetDirection();
}

engine::Routine MoveObjects::EndTowardsLeft() {
    co_await engine::NextFixedStep{};
    OnReachEndPosition.Raise();
    // At the left end the object turns back on the spot, without a draw and without asking the
    // direction rule.
    currentDirection = {1, 0};
    Face(false);
}

/*
 * Links raw swipes to kicks and draws the aiming line between them. While enabled it listens to
 * SwipeHandler's three static events: a press stacks the dots at this object's position, a drag
 * spreads them along the flight curve, and a release hides them and may raise OnEndFiring. The
 * same aim and length tests apply to the drag and to the release.
 */
#include "ball/TrajectoryHandler.h"

#include <cmath>

#include "ball/BallFlight.h"
#include "ball/SwipeHandler.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/UI.h"

namespace Tolvar::Brisko {

namespace {

constexpr float zeroSqr = 1e-10f;
// Shorter swipes are taken as taps, not kicks.
constexpr float minSwipeLength = 0.25f;

bool TooShort(engine::Vec3 v) { return v.SqrLength() < zeroSqr || v.Length() < minSwipeLength; }

}  // namespace

bool TrajectoryHandler::IsValidAim(engine::Vec3 movement) const {
    // The vector points opposite to the finger, so an upward swipe measures 180 degrees here and a
    // level one 90. With offsetRotation at 10 the limit is 80 degrees.
    return engine::Angle(movement, engine::Vec3::Up()) >= 90.0f - offsetRotation;
}

void TrajectoryHandler::OnEnable() { SubscribeToInputManager(); }

void TrajectoryHandler::OnDisable() { UnsubscribeToInputManager(); }

void TrajectoryHandler::Start() {
    engine::Vec3 origin = transform()->position();
    // Without a template the list stays empty, and the later loops over it do nothing.
    for (int i = 0; i < NumberOfTrajectoryDots && DotPrefab; ++i) {
        engine::GameObject* dot = engine::Instantiate(DotPrefab, origin);
        if (!dot) continue;
        dot->SetActive(false);
        trajectoryDots.push_back(dot);
    }
}

void TrajectoryHandler::Update() {
    if (SwipeHandler::CanSwipe()) return;
    for (engine::GameObject* dot : trajectoryDots)
        if (dot->activeSelf()) dot->SetActive(false);
}

void TrajectoryHandler::SubscribeToInputManager() {
    SwipeHandler::SetCanSwipe(true);
    // Re-enabling must not stack a second set of handlers.
    SwipeHandler::OnSwipeStarted.RemoveOwner(this);
    SwipeHandler::OnSwipe.RemoveOwner(this);
    SwipeHandler::OnSwipeEnded.RemoveOwner(this);
    SwipeHandler::OnSwipeStarted.Add([this](engine::Vec3 p) { StartFiring(p); }, this);
    SwipeHandler::OnSwipe.Add([this](engine::Vec3 v) { Fire(v); }, this);
    SwipeHandler::OnSwipeEnded.Add([this](engine::Vec3 v) { EndFiring(v); }, this);
}

void TrajectoryHandler::UnsubscribeToInputManager() {
    // The switch is static, so this silences swipes for every listener, not just this object.
    SwipeHandler::SetCanSwipe(false);
    SwipeHandler::OnSwipeStarted.RemoveOwner(this);
    SwipeHandler::OnSwipe.RemoveOwner(this);
    SwipeHandler::OnSwipeEnded.RemoveOwner(this);
}

void TrajectoryHandler::StartFiring(engine::Vec3) {
    engine::Vec3 origin = transform()->position();
    for (engine::GameObject* dot : trajectoryDots) {
        dot->transform.SetPosition(origin);
        dot->SetActive(true);
    }
}

void TrajectoryHandler::Fire(engine::Vec3 movement) {
    // When the finger comes back close to the press point, the dots keep the place they last had.
    if (TooShort(movement)) return;
    SetTrajectoryPoints(transform()->position(), {movement.x, movement.y});
}

void TrajectoryHandler::SetTrajectoryPoints(engine::Vec3 posStart, engine::Vec2 direction) {
    if (!IsValidAim(engine::Vec3(direction))) {
        // A later drag back into the cone shows the dots again through SetActive in the loop
        // below.
        for (engine::GameObject* dot : trajectoryDots) dot->SetActive(false);
        return;
    }
    // The dots show the ball's curve at its parameter t = 0.1, 0.2, ...
    const BallFlight flight{.origin = posStart, .direction = direction, .gravity = engine::Physics2D::gravity.Length()};
    const float bigG = engine::Physics2D::gravity3D.Length();
    for (std::size_t i = 0; i < trajectoryDots.size(); ++i) {
        engine::GameObject* dot = trajectoryDots[i];
        const float t = 0.1f * float(i + 1);
        engine::Vec3 p = flight.PointAt(t);
        dot->transform.SetPosition({p.x, p.y, 0});
        dot->SetActive(true);
        // Each dot is turned along (direction.x, direction.y - t * bigG). With direction (3, -1),
        // bigG 20 and t 0.1 that is (3, -3), a tilt of -45 degrees.
        float phi = std::atan2(direction.y - t * bigG, direction.x) * engine::Rad2Deg;
        dot->transform.SetEulerAngles({0, 0, phi});
    }
}

void TrajectoryHandler::EndFiring(engine::Vec3 movement) {
    // The dots go before any test, so a rejected release clears the line too.
    for (engine::GameObject* dot : trajectoryDots) dot->SetActive(false);
    if (!IsValidAim(movement)) return;
    if (TooShort(movement)) return;
    // Letting go over an interface element is not a kick, even when the aim is valid.
    if (engine::UI::IsPointerOverUI()) return;
    if (OnEndFiring.HasSubscribers()) OnEndFiring.Raise(movement);
}

}  // namespace Tolvar::Brisko

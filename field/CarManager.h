#pragma once
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/AudioStorage.h"

class MoveObjects;
namespace engine {
class AudioSource;
class Collider2D;
}  // namespace engine

/// A vehicle crossing the field. A ball that passes under it through its
/// nutmeg window scores: the vehicle fades out and hands over to the next
/// one. A crossing without a nutmeg is reported as an escape, and the vehicle
/// drives on. Its wheels (Tyre) handle balls that touch them.
class CarManager : public engine::Component {
public:
    CarManager();

    /// Nutmeg window for d = vehicle x - ball x, both ends excluded.
    float xMin = 0, xMax = 0;
    /// The wheels' centres (local, from the vehicle's origin) and radius:
    /// when set, a ball is judged by NutmegWindow for its drawn size and
    /// place, so one drawn clear of the wheels under the body scores.
    std::vector<engine::Vec2> wheelCentres;
    float wheelRadius = 0;
    /// Kept clear of a wheel beyond the ball's own radius.
    float wheelClearance = 0.005f;
    /// The window for d = vehicle x - ball x for a ball of `ballRadius`
    /// drawn at height `ballY` (world units), both ends excluded: between the
    /// wheels, with the ball's disc clear of each wheel's disc there (so no
    /// tyre can meet it in the same step). Without wheels, xMin and xMax.
    std::pair<float, float> NutmegWindow(float ballRadius, float ballY) const;
    /// Plays the engine sound in a loop.
    engine::AudioSource* audioSource = nullptr;
    AudioStorage audioStorage;
    /// Taken from the object on creation when not set.
    MoveObjects* moveObjects = nullptr;
    /// Nutmegs during the current crossing; -1 until the first arrival.
    int totalNutmegInOneSidedWalk = -1;
    /// Due to be replaced by the next vehicle.
    bool change = false;
    /// Every collider of the vehicle and its children (the tyres among them).
    std::vector<engine::Collider2D*> collider2Ds;

    /// Arrival handler (MoveObjects::OnReachEndPosition).
    void MoveObjects_OnReachEndPosition();
    /// When `change` is set: brings on the next vehicle and hides this one.
    void ChangeMe();
    /// Decides a ball contact: nutmeg inside the window, else the ball flies on.
    engine::Routine OnCheckAfterTrigger(engine::Collider2D* ball);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider2D& other) override;

private:
    void SetCollidersEnabled(bool value);
};

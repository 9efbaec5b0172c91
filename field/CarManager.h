#pragma once
#include <utility>
#include <vector>

#include "engine/Component.h"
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
    /// Half the clear run between the wheels (their inner edges, less a
    /// clearance): when set, a ball is judged by NutmegWindow for its own
    /// drawn size, so a weak kick's smaller ball fits as much of the gap as
    /// is drawn. 0 keeps xMin and xMax for every ball.
    float wheelGapHalf = 0;
    /// The window for d = vehicle x - ball x for a ball of `ballRadius`
    /// (world units, as drawn), both ends excluded.
    std::pair<float, float> NutmegWindow(float ballRadius) const;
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

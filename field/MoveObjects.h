#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Rigidbody2D;
}

/// Carries a walker or a vehicle across the field: a constant speed along its
/// own lane, from `offset` outside one edge of the camera's view to `offset`
/// outside the other. On arrival it stops on the boundary, raises
/// OnReachEndPosition and then turns back or re-enters by the game's
/// direction rule. What an arrival means is the owner's business.
class MoveObjects : public engine::Component {
public:
    /// World units outside the camera rectangle where the object enters and arrives.
    float offset = 1.0f;
    /// May turn back at the right end (only under the Any rule or without a manager).
    bool allowFlipY = false;
    /// Normal speed, world units per second.
    float initialSpeed = 1.0f;
    /// Current speed, world units per second; 0 holds the object in place.
    float speed = 1.0f;
    /// The camera's world rectangle, taken on the first frame.
    engine::Rect cameraRect;
    /// The body that carries the object; taken from the object when not set.
    engine::Rigidbody2D* body2D = nullptr;
    /// Raised once per crossing, when the object has arrived at an end.
    engine::Event<> OnReachEndPosition;
    /// (1, 0) right, (-1, 0) left, (0, 0) stopped at an end.
    engine::Vec2 currentDirection{1, 0};

    /// To the entry edge chosen by the direction rule, facing the way it goes.
    void SetDirection();
    /// Same as SetDirection (vehicles after a nutmeg).
    void BackToStartPosition();

    engine::Routine EndTowardsRight();
    engine::Routine EndTowardsLeft();

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;

    /// The first-frame routine has taken the camera rectangle.
    bool HasCameraRect() const { return hasCameraRect_; }

private:
    engine::Routine FirstFrame();
    void EnterFromLeft();
    void EnterFromRight();
    void Face(bool left);

    bool hasCameraRect_ = false;
};

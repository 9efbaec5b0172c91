#pragma once
#include <vector>

#include "ball/BallFlight.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "field/FieldBall.h"

class PlayerManager;

namespace Tolvar::Brisko {

/// A kicked ball. It flies along the curve of its swipe vector, shrinking as
/// it goes; each frame, once the frame is complete (LateUpdate), it tests the
/// walkers that were on the field when it was made for a nutmeg against the
/// walk frame drawn with it, and reports a miss when it leaves the top of the
/// field. A contact with a walker's body or a tyre sends it back down the
/// screen (DeviateBall). It lives 2 seconds at most.
class FootballHandler : public engine::Component, public FieldBall {
public:
    /// The swipe vector of the kick, world units; z is 0.
    engine::Vec3 Direction() const { return _direction; }
    void SetDirection(engine::Vec3 value) { _direction = value; }
    /// Curve parameter advance per second.
    float Speed() const { return _speed; }
    void SetSpeed(float value) { _speed = value; }

    /// Nutmegged a walker: walkers ignore it and a tyre contact is no loss.
    bool isPassThroughPlayer = false;
    /// Origin of the curve: the position on the first frame.
    engine::Vec3 startPosition;
    /// The walkers active when the ball was made.
    std::vector<engine::Ref<PlayerManager>> playerManager;
    /// True on the curve, false once deviated.
    bool move = true;
    /// Seconds on the deviated path.
    float dTime = 0;
    /// Walker depth-line crossings seen, counted per walker per frame.
    int passCounter = 0;
    /// The miss has been reported.
    bool turnOff = false;
    /// A vehicle counted this ball as passing under it.
    bool isPassThroughCar = false;
    /// The curve parameter t.
    float fTime = 0;

    /// A walker's body or a tyre touched it: reverse and fall back.
    void DeviateBall() override;
    bool IsPassThroughPlayer() const override { return isPassThroughPlayer; }
    void SetPassThroughCar() override { isPassThroughCar = true; }
    bool IsPassThroughCar() const override { return isPassThroughCar; }

    /// This ball's flight: from startPosition with its Direction and Speed.
    BallFlight Flight() const;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void MoveOnCurve();
    void MoveDeviated();
    void CheckWalkers();

    engine::Vec3 _direction;
    float _speed = 1;
    bool movedOnCurve_ = false;  // this frame's step was on the curve, below the top
    // CheckWalkers' list, kept so that a ball in flight makes none per frame.
    std::vector<PlayerManager*> activeWalkers_;
};

}  // namespace Tolvar::Brisko

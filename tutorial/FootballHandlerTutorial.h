#pragma once
#include <vector>

#include "ball/BallFlight.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "field/FieldBall.h"

class PlayerManager;

/// The tutorial's ball: it flies like the game's ball but changes size more
/// slowly, tests the walkers for a nutmeg in one frame only, scores nothing
/// and reports a nutmeg to the tutorial, which then moves on to its next
/// step. A walker it hits stumbles as in a match, with nothing reported.
class FootballHandlerTutorial : public engine::Component, public FieldBall {
public:
    /// Scale change per second (divided by Speed): a fifth, not a quarter.
    static constexpr float kShrinkRate = 0.2f * 2.2f;
    static constexpr float kGrowRate = 0.2f;
    /// A ball above this height is switched off; the tutorial's field ends lower.
    static constexpr float kFieldTop = 3.0f;

    engine::Vec3 Direction() const { return _direction; }
    void SetDirection(engine::Vec3 value) { _direction = value; }
    float Speed() const { return _speed; }
    void SetSpeed(float value) { _speed = value; }

    bool isPassThroughPlayer = false;
    engine::Vec3 startPosition;
    /// The walkers active when the ball was made.
    std::vector<engine::Ref<PlayerManager>> playerManager;
    bool move = true;
    float dTime = 0;
    /// Above 0 once the ball has had its one test frame.
    int passCounter = 0;
    float fTime = 0;

    void DeviateBall() override;
    bool IsPassThroughPlayer() const override { return isPassThroughPlayer; }
    // The tutorial has no vehicles.
    void SetPassThroughCar() override {}
    bool CountsInMatch() const override { return false; }

    Tolvar::Brisko::BallFlight Flight() const;

    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void SetFootballDirection();

    engine::Vec3 _direction;
    float _speed = 1;
};

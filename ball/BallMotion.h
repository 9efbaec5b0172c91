#pragma once
// The frame steps that every kicked ball takes, whichever of the game's
// balls it is: the same curve, the same fall after a deviation, the same
// choice of walkers it may nutmeg.
#include <vector>

#include "ball/BallFlight.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class PlayerManager;

namespace Tolvar::Brisko {

/// Every walker whose object is active now, in the active scene and in the
/// persistent one: those a ball made now may nutmeg.
std::vector<engine::Ref<PlayerManager>> ActiveWalkers();

/// One frame of dt seconds on the curve: advances the curve parameter
/// `fTime`, shrinks the ball and moves it; returns its new position.
engine::Vec3 StepOnCurve(engine::Transform& ball, const BallFlight& flight, float& fTime, float dt);

/// One frame of dt seconds on the deviated path (`flight.direction` is the
/// reversed swipe vector): `dTime` advances, the ball falls and grows.
void StepDeviated(engine::Transform& ball, const BallFlight& flight, float& dTime, float dt);

}  // namespace Tolvar::Brisko

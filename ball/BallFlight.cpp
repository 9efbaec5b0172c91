#include "ball/BallFlight.h"

#include <cmath>

namespace Tolvar::Brisko {

// The swipe vector points against the finger's motion, so the ball moves
// along -direction; the gravity term bends the path further up the screen.
engine::Vec3 BallFlight::PointAt(float t) const {
    const float a = direction.Length();
    const float theta = std::atan2(direction.y, direction.x);
    const float x = origin.x - a * t * std::cos(theta);
    const float y = origin.y - (a * t * std::sin(theta) - 0.5f * gravity * t * t);
    return {x, y, y};
}

engine::Vec2 BallFlight::DeviatedOffset(float seconds) const {
    const float t = seconds;
    const float a = direction.Length();
    const float theta = std::atan2(direction.y, direction.x);
    const float k = a / kDeviatedSlowdown;
    return {k * t * std::cos(theta), k * t * std::sin(theta) - 0.5f * gravity * t * t};
}

BallFlight::Reach BallFlight::FirstReaching(float y, float dt, int maxFrames) const {
    Reach r;
    while (r.frames < maxFrames) {
        r.t += Advance(dt);
        r.scale -= ShrinkStep(dt);
        ++r.frames;
        if (PointAt(r.t).y >= y) {
            r.reached = true;
            break;
        }
    }
    return r;
}

}  // namespace Tolvar::Brisko

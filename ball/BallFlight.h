#pragma once
#include "engine/Math.h"

namespace Tolvar::Brisko {

/// How a kicked ball flies, in one place: the ball flies it, the aiming dots
/// are laid along it, the field sizes its nutmeg windows by it, and the tools
/// that predict a kick use it.
///
/// On its curve the ball advances the curve parameter t by `speed` per
/// second and is at PointAt(t); it shrinks with the time in flight. Once a
/// walker or a tyre has deviated it, it falls back down the screen under
/// gravity and grows.
struct BallFlight {
    /// A ball above this height has left the field at the top.
    static constexpr float kFieldTop = 3.5f;
    /// Seconds from the first frame to the ball's end.
    static constexpr float kLifetimeSeconds = 2.0f;
    /// Scale change per second, divided by `speed`: shrinking on the curve,
    /// growing when it falls back towards the viewer.
    static constexpr float kShrinkRate = 0.25f * 2.2f;
    static constexpr float kGrowRate = 0.25f;
    /// The deviated path starts this many times slower than the swipe.
    static constexpr float kDeviatedSlowdown = 5.0f;

    /// Where the curve starts (the ball's position on its first frame).
    engine::Vec3 origin{};
    /// The swipe vector of the kick (start minus end point, world units).
    engine::Vec2 direction{};
    /// Curve parameter gained per second (the ball's Speed).
    float speed = 1;
    /// Length of the 2D physics gravity vector.
    float gravity = 0;
    /// Scale change per second (divided by `speed`) on the curve and after a
    /// deviation; the tutorial's ball changes size more slowly.
    float shrinkRate = kShrinkRate;
    float growRate = kGrowRate;

    /// The point of the curve at parameter t; on the curve the ball's depth
    /// equals its height.
    engine::Vec3 PointAt(float t) const;
    /// Curve parameter gained in a frame of dt seconds.
    float Advance(float dt) const { return dt * speed; }
    /// Scale lost on the curve in a frame of dt seconds.
    float ShrinkStep(float dt) const { return shrinkRate * dt / speed; }
    /// Scale of a ball kicked at scale 1 once its curve parameter is t.
    float ScaleAt(float t) const { return 1 - shrinkRate * (t / speed) / speed; }

    /// Offset from the ball's current position on the deviated path, `seconds`
    /// after the deviation (`direction` is then the reversed swipe vector).
    engine::Vec2 DeviatedOffset(float seconds) const;
    /// Scale gained on the deviated path in a frame of dt seconds.
    float GrowStep(float dt) const { return growRate * dt / speed; }

    /// The ball on its curve after some frames.
    struct Reach {
        float t = 0;      ///< curve parameter
        float scale = 1;  ///< scale, from 1 at the kick
        int frames = 0;   ///< frames flown
        bool reached = false;
    };
    /// Flies the curve frame by frame, dt seconds each, as the ball does,
    /// until its height first reaches y (at most `maxFrames` frames).
    Reach FirstReaching(float y, float dt, int maxFrames = 600) const;
};

}  // namespace Tolvar::Brisko

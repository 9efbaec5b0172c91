#pragma once
// The rig of a walker: body proportions from its look, and the pose of every
// frame (hip, legs solved from the feet, arms, head). Internal to the
// walkers' art.
#include <cmath>

#include "art/WalkerLooks.h"
#include "engine/Math.h"

namespace art::walkers {

struct Body {
    float k;  // size relative to a 1.35-unit adult
    float headR, neck, shoulderY, hipY, torsoLen;
    float thigh, shin, legLen, ankleH;
    float thighR, kneeR, ankleR;
    float upperArm, foreArm, armR, wristR, handR;
    float hipDepth, chestDepth;
    float heel, toe, shoeR;
    float halfStride;  // ankle to hip, across, in the wide stance
};

Body MakeBody(const Look& look);

struct Leg {
    engine::Vec2 hip, knee, ankle, heel, toe;
};
struct Arm {
    engine::Vec2 shoulder, elbow, hand;
};
struct Pose {
    engine::Vec2 hip;
    float lean = 0;  // torso tilt, radians, positive = forward (+x)
    float headTilt = 0;
    Leg nearLeg, farLeg;
    Arm nearArm, farArm;
    engine::Vec2 up, fwd;  // torso frame
    engine::Vec2 neckBase, head;
    float sway = 0;  // ponytail / tie swing, -1..1
};

inline engine::Vec2 Rot(engine::Vec2 v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// The walk (or run) cycle at phase 0..1.
Pose WalkPose(float phase, const Look& look, const Body& b);
/// The stumble after a hit, t from 0 to 1.
Pose StumblePose(float t, const Look& look, const Body& b);

}  // namespace art::walkers

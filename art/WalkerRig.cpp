#include "art/WalkerRig.h"

#include <algorithm>
#include <cmath>

#include "engine/Geometry.h"

namespace art::walkers {

using engine::Vec2;
using engine::kPi;

Body MakeBody(const Look& look) {
    Body b{};
    float h = look.height;
    b.k = h / 1.35f;
    float k = b.k;
    float bs = std::sqrt(look.build);
    b.headR = 0.125f * std::sqrt(k) * std::pow(look.build, 0.25f);
    b.neck = 0.035f * k;
    b.shoulderY = h - 2 * b.headR - b.neck;
    b.ankleH = 0.042f * k;
    // Legs sized for the wide stance, which is where the cycle spends most
    // of its time; the knees bend as the feet pass.
    b.hipY = (look.run ? 0.45f : 0.47f) * h;
    b.halfStride = (look.run ? 0.5f : 0.45f) * k * look.strideScale;
    b.legLen = std::sqrt((b.hipY - b.ankleH) * (b.hipY - b.ankleH) + b.halfStride * b.halfStride) * 1.004f;
    b.torsoLen = b.shoulderY - b.hipY;
    b.thigh = b.legLen * 0.5f;
    b.shin = b.legLen - b.thigh;
    b.thighR = 0.060f * k * bs;
    b.kneeR = 0.047f * k * bs;
    b.ankleR = 0.036f * k;
    b.upperArm = 0.24f * k;
    b.foreArm = 0.22f * k;
    b.armR = 0.040f * k * bs;
    b.wristR = 0.030f * k * bs;
    b.handR = 0.036f * k;
    b.hipDepth = 0.21f * k * look.build;
    b.chestDepth = 0.24f * k * look.build;
    b.heel = 0.035f * k;
    b.toe = 0.1f * k;
    b.shoeR = 0.034f * k;
    return b;
}

namespace {

// Two-bone leg with the knee bending forward.
Leg SolveLeg(Vec2 hip, Vec2 ankle, float footPitch, const Body& b) {
    Leg leg;
    leg.hip = hip;
    Vec2 d = ankle - hip;
    float dist = d.Length();
    float reach = b.thigh + b.shin - 1e-4f;
    if (dist > reach) {
        ankle = hip + d * (reach / dist);
        dist = reach;
    }
    float c = (b.thigh * b.thigh + dist * dist - b.shin * b.shin) / (2 * b.thigh * dist);
    float a = std::acos(std::clamp(c, -1.0f, 1.0f));
    leg.knee = hip + Rot(d * (1 / dist), a) * b.thigh;
    leg.ankle = ankle;
    Vec2 f{std::cos(footPitch), std::sin(footPitch)};
    leg.heel = ankle - f * b.heel + Vec2(0, b.shoeR - b.ankleH);
    leg.toe = ankle + f * b.toe + Vec2(0, b.shoeR - b.ankleH);
    return leg;
}

Arm SolveArm(Vec2 shoulder, float angle, float bend, const Body& b) {
    Arm arm;
    arm.shoulder = shoulder;
    arm.elbow = shoulder + Vec2(std::sin(angle), -std::cos(angle)) * b.upperArm;
    float fa = angle + bend;
    arm.hand = arm.elbow + Vec2(std::sin(fa), -std::cos(fa)) * b.foreArm;
    return arm;
}

// Foot of one leg over the cycle, relative to the hip's x. The planted half
// slides back nearly evenly; the swinging half stays out wide and passes the
// other foot quickly, so the legs stand open (an inverted V) for most of the
// cycle and only close in the passing frames.
struct FootState {
    Vec2 ankle;
    float pitch;
};

float Plateau(float c, float q) { return std::tanh(q * c) / std::tanh(q); }

FootState FootAt(float phase, const Look& look, const Body& b) {
    phase -= std::floor(phase);
    float c = std::cos(2 * kPi * phase);
    bool swing = phase >= 0.5f;
    float f = Plateau(c, swing ? 3.0f : 1.5f);
    FootState st{};
    st.ankle = {b.halfStride * f, b.ankleH};
    if (swing) {
        float u = (phase - 0.5f) * 2;
        float lift = (look.run ? 0.2f : 0.08f) * b.k;
        st.ankle.y += lift * std::sin(kPi * std::pow(u, look.run ? 0.7f : 1.0f));
    }
    // Heel up behind (toe still down), toe up in front.
    float back = std::max(0.0f, -f), front = std::max(0.0f, f);
    st.pitch = -0.55f * back * back + 0.18f * front * front;
    st.ankle.y += 0.055f * b.k * back * back;
    return st;
}

void FinishPose(Pose& p, const Look& look, const Body& b) {
    p.up = {std::sin(p.lean), std::cos(p.lean)};
    p.fwd = {p.up.y, -p.up.x};
    Vec2 shoulder = p.hip + p.up * b.torsoLen;
    p.neckBase = shoulder;
    Vec2 headUp = Rot(p.up, -p.headTilt);
    p.head = shoulder + headUp * (b.neck + b.headR * 0.95f) + p.fwd * (0.02f * b.k);
    (void)look;
}

}  // namespace

Pose WalkPose(float phase, const Look& look, const Body& b) {
    Pose p;
    FootState nf = FootAt(phase, look, b);
    FootState ff = FootAt(phase + 0.5f, look, b);
    // Near foot a little lower on screen: we look from the front and above.
    float depth = 0.018f * b.k;
    nf.ankle.y -= depth;
    ff.ankle.y += depth;
    // The hip rises as the feet come together and drops in the wide stance.
    float together = 1 - std::fabs(nf.ankle.x - ff.ankle.x) / (2 * b.halfStride);
    float hipY = b.hipY + (look.run ? 0.07f : 0.045f) * b.k * together;
    if (look.run) {  // both feet leave the ground while passing
        nf.ankle.y += 0.04f * b.k * together * together;
        ff.ankle.y += 0.04f * b.k * together * together;
    }
    for (const FootState* f : {&nf, &ff}) {
        float dx = f->ankle.x;
        float L = b.legLen * 0.998f;
        if (std::fabs(dx) < L) hipY = std::min(hipY, f->ankle.y + std::sqrt(L * L - dx * dx));
    }
    p.hip = {0, hipY};
    p.lean = (look.run ? 0.2f : 0.04f) + look.stoop;
    FinishPose(p, look, b);
    p.nearLeg = SolveLeg(p.hip + Vec2(0, -depth * 0.5f), nf.ankle, nf.pitch, b);
    p.farLeg = SolveLeg(p.hip + Vec2(0, depth * 0.5f), ff.ankle, ff.pitch, b);
    // Arms swing against the legs.
    float sn = nf.ankle.x / b.halfStride;
    float amp = look.run ? 0.85f : 0.42f;
    float bend0 = look.run ? 1.45f : 0.2f;
    Vec2 sh = p.neckBase - p.up * (0.04f * b.k);
    float na = -amp * sn + p.lean, fa = amp * sn + p.lean;
    p.nearArm = SolveArm(sh + p.fwd * (-0.01f * b.k), na, bend0 + 0.25f * std::max(0.0f, -sn), b);
    p.farArm = SolveArm(sh + p.fwd * (0.01f * b.k) + Vec2(0, 0.01f * b.k), fa,
                        bend0 + 0.25f * std::max(0.0f, sn), b);
    p.sway = -sn;
    return p;
}

Pose StumblePose(float t, const Look& look, const Body& b) {
    Pose p;
    float hop = 0.07f * b.k * std::sin(kPi * t);
    p.lean = -0.12f - 0.3f * std::sin(kPi * std::min(1.0f, t * 1.4f));
    p.headTilt = -0.2f * std::sin(kPi * t);
    float hipY = b.hipY - 0.02f * b.k + hop;
    p.hip = {-0.04f * b.k * std::sin(kPi * t), hipY};
    FinishPose(p, look, b);
    float depth = 0.018f * b.k;
    Vec2 nearAnkle{0.20f * b.k, b.ankleH - depth + hop * 1.3f};
    Vec2 farAnkle{-0.08f * b.k, b.ankleH + depth + hop * 0.6f};
    p.nearLeg = SolveLeg(p.hip, nearAnkle, 0.35f, b);
    p.farLeg = SolveLeg(p.hip, farAnkle, 0.0f, b);
    Vec2 sh = p.neckBase - p.up * (0.04f * b.k);
    float flap = std::sin(3 * kPi * t);
    p.nearArm = SolveArm(sh, 2.3f + 0.5f * flap, 0.5f, b);
    p.farArm = SolveArm(sh + Vec2(0, 0.01f * b.k), 1.7f - 0.5f * flap, 0.6f, b);
    p.sway = flap;
    return p;
}

}  // namespace art::walkers

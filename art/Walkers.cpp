#include "art/Walkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "art/Canvas.h"
#include "engine/Geometry.h"

// The eight people of the street. Each frame is posed from a small rig (hip,
// knees, feet, shoulders, hands, head) and drawn as flat, softly shaded parts
// with a thin darker outline. The collision outline of a walk frame is traced
// from that very frame's coverage (at a fixed resolution, so gameplay does not
// depend on the screen), which keeps what the player sees and what the ball
// hits the same thing.

namespace art {

using engine::Color;
using engine::Vec2;

namespace {

using engine::Cross;
using engine::Dot;
using engine::kPi;

// Resolution at which outlines are traced; independent of the display.
constexpr float kTracePpu = 160.0f;
// The game ball as it reaches the walker lanes, in walker units (it shrinks
// on the way, and farther walkers are drawn smaller by about as much).
constexpr float kDesignBallRadius = 0.155f;
// Kept clear of the drawn legs beyond the ball's own radius (anti-aliased edge).
constexpr float kWindowMargin = 0.005f;
// The walker's depth line above the feet: the ball passes the walker's depth
// there, low, where the gap between the feet is widest.
constexpr float kDepthLine = 0.05f;

// --- Looks ---

enum class Hair { Short, Long, Bun, Puff, Ponytail, Fringe };
enum class Hat { None, Cap, FlatCap, Headband };
enum class Bag { None, Shoulder, Backpack, Briefcase, Tote };
enum class Top { Cardigan, Dress, Hoodie, Suit, Tracksuit, Raincoat, Sports };
enum class Bottom { Trousers, Skirt, Leggings };

struct Look {
    const char* description;
    float height;  // head to feet
    float build;   // torso and limb thickness factor
    bool run;
    Color skin, hairColor, top, bottom, shoes, accent;
    Hair hair;
    Hat hat;
    Bag bag;
    Top topKind;
    Bottom bottomKind;
    bool headphones;
    bool beard;
    bool shortSleeves;
    float stoop;  // extra forward lean, radians
    float strideScale = 1.0f;  // kids take big leaps for their size
};

Color H(unsigned rgb) { return Color::Hex(rgb); }

const std::array<Look, 8>& Looks() {
    static const std::array<Look, 8> looks = {{
        {"older man in a brown cardigan and a flat cap", 1.30f, 1.05f, false, H(0xf1c7a5), H(0xd4d4d4),
         H(0xa0673d), H(0x5a6178), H(0x3b2a20), H(0x7d8a5e), Hair::Fringe, Hat::FlatCap, Bag::None,
         Top::Cardigan, Bottom::Trousers, false, false, false, 0.10f},
        {"woman in a green summer dress with a shoulder bag", 1.32f, 0.9f, false, H(0xc68642), H(0x2b1a12),
         H(0x4fb477), H(0x4fb477), H(0xffc93c), H(0xe2725b), Hair::Long, Hat::None, Bag::Shoulder, Top::Dress,
         Bottom::Skirt, false, false, true, 0.0f},
        {"big man in a grey hoodie with headphones", 1.38f, 1.3f, false, H(0x8d5524), H(0x1a1a1a), H(0x8a94a6),
         H(0x3d5a8a), H(0xf0f0f0), H(0xff5a5f), Hair::Short, Hat::None, Bag::None, Top::Hoodie,
         Bottom::Trousers, true, true, false, 0.04f},
        {"woman in a navy trouser suit with a yellow tote", 1.34f, 0.95f, false, H(0x5c3a21), H(0x1b1210),
         H(0x2d3e6b), H(0x2d3e6b), H(0x1d1d1d), H(0xffc93c), Hair::Puff, Hat::None, Bag::Tote, Top::Suit,
         Bottom::Trousers, false, false, false, 0.0f},
        {"tall runner in a red tracksuit", 1.45f, 1.0f, true, H(0xf6d2b6), H(0xd98c45), H(0xe8433f),
         H(0xe8433f), H(0xffffff), H(0xffffff), Hair::Short, Hat::Headband, Bag::None, Top::Tracksuit,
         Bottom::Trousers, false, false, false, 0.0f},
        {"kid in a yellow raincoat and a blue cap with a backpack", 1.08f, 1.0f, true, H(0xe0ac7e), H(0x6b3e1e),
         H(0xffd23c), H(0x3d5a8a), H(0xd93a3a), H(0x3b82c4), Hair::Short, Hat::Cap, Bag::Backpack,
         Top::Raincoat, Bottom::Trousers, false, false, false, 0.0f, 1.25f},
        {"jogger in a teal top and black leggings with a ponytail", 1.33f, 0.85f, true, H(0xd9a06b),
         H(0x3a2416), H(0x22b5a5), H(0x2a2a35), H(0xff7eb3), H(0xffffff), Hair::Ponytail, Hat::None, Bag::None,
         Top::Sports, Bottom::Leggings, false, false, true, 0.0f},
        {"man in a grey suit running late with a briefcase", 1.38f, 1.0f, true, H(0xb07548), H(0x1a1410),
         H(0x6b7280), H(0x6b7280), H(0x2b1d14), H(0xff5a5f), Hair::Short, Hat::None, Bag::Briefcase, Top::Suit,
         Bottom::Trousers, false, false, false, 0.0f},
    }};
    return looks;
}

// --- Rig ---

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

struct Leg {
    Vec2 hip, knee, ankle, heel, toe;
};
struct Arm {
    Vec2 shoulder, elbow, hand;
};
struct Pose {
    Vec2 hip;
    float lean = 0;  // torso tilt, radians, positive = forward (+x)
    float headTilt = 0;
    Leg nearLeg, farLeg;
    Arm nearArm, farArm;
    Vec2 up, fwd;  // torso frame
    Vec2 neckBase, head;
    float sway = 0;  // ponytail / tie swing, -1..1
};

Vec2 Rot(Vec2 v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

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

// --- Drawing ---

// A part of one colour: any mix of tapered capsules, circles and polygons,
// filled together over one shared outline.
struct Shape {
    enum Kind { Capsule, Poly } kind;
    Vec2 a, b;
    float ra = 0, rb = 0;
    std::vector<Vec2> pts;
};

Shape Cap(Vec2 a, Vec2 b, float ra, float rb) { return {Shape::Capsule, a, b, ra, rb, {}}; }
Shape Circ(Vec2 c, float r) { return {Shape::Capsule, c, c, r, r, {}}; }
Shape Poly(std::vector<Vec2> pts) { return {Shape::Poly, {}, {}, 0, 0, std::move(pts)}; }

// Corner cutting: soft rounded versions of the hand-placed polygons.
std::vector<Vec2> Smooth(std::vector<Vec2> pts, int iterations = 2) {
    for (int it = 0; it < iterations; ++it) {
        std::vector<Vec2> out;
        out.reserve(pts.size() * 2);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
            out.push_back(p * 0.75f + q * 0.25f);
            out.push_back(p * 0.25f + q * 0.75f);
        }
        pts = std::move(out);
    }
    return pts;
}

// Rectangle between two corners with rounded corners, as a polygon.
std::vector<Vec2> RoundedBox(Vec2 a, Vec2 b, float r) {
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    std::vector<Vec2> pts;
    const Vec2 centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= 4; ++i) {
            float ang = (q - 1) * kPi * 0.5f + i * kPi / 8;
            pts.push_back(centres[q] + Vec2(std::cos(ang), std::sin(ang)) * r);
        }
    return pts;
}

void ShapePath(Canvas& c, const Shape& s) {
    c.NewPath();
    if (s.kind == Shape::Poly) {
        c.Polygon(s.pts);
        return;
    }
    Vec2 d = s.b - s.a;
    float len = d.Length();
    if (len <= std::fabs(s.ra - s.rb) + 1e-5f) {
        Vec2 cc = s.ra >= s.rb ? s.a : s.b;
        c.Circle(cc.x, cc.y, std::max(s.ra, s.rb));
        return;
    }
    float ang = std::atan2(d.y, d.x);
    float th = std::acos(std::clamp((s.ra - s.rb) / len, -1.0f, 1.0f));
    // The canvas' arcs run with increasing angle, which in the flipped
    // world transform is counter-clockwise.
    c.Arc(s.a.x, s.a.y, s.ra, ang + th, ang + 2 * kPi - th);
    c.Arc(s.b.x, s.b.y, s.rb, ang - th, ang + th);
    c.Close();
}

struct Painter {
    Canvas& c;
    float outline;  // world units

    void Group(const std::vector<Shape>& shapes, Color fill, float shade = 0.14f) {
        if (shapes.empty()) return;
        Color dark = Darker(fill, 0.5f);
        for (const Shape& s : shapes) {
            ShapePath(c, s);
            c.Fill(dark, true);
            c.Stroke(dark, 2 * outline);
        }
        // Soft light from the upper front.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const Shape& s : shapes) {
            auto grow = [&](Vec2 p, float r) {
                x0 = std::min(x0, p.x - r);
                x1 = std::max(x1, p.x + r);
                y0 = std::min(y0, p.y - r);
                y1 = std::max(y1, p.y + r);
            };
            if (s.kind == Shape::Poly)
                for (Vec2 p : s.pts) grow(p, 0);
            else {
                grow(s.a, s.ra);
                grow(s.b, s.rb);
            }
        }
        std::vector<GradientStop> stops = {{0, Lighter(fill, shade * 0.7f)}, {0.45f, fill},
                                           {1, Darker(fill, shade)}};
        for (const Shape& s : shapes) {
            ShapePath(c, s);
            c.FillLinear(x1, y1, x0, y0, stops);
        }
    }
    void Line(std::vector<Vec2> pts, Color col, float width) {
        if (pts.size() < 2) return;
        c.NewPath();
        c.MoveTo(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i) c.LineTo(pts[i].x, pts[i].y);
        c.Stroke(col, width);
    }
    void Disc(Vec2 p, float r, Color col) {
        c.NewPath();
        c.Circle(p.x, p.y, r);
        c.Fill(col);
    }
};

Vec2 Lerp2(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

struct Drawer {
    const Look& look;
    const Body& b;
    const Pose& p;
    Painter& pt;

    Vec2 T(float f, float u) const { return p.hip + p.fwd * f + p.up * u; }  // torso frame
    Vec2 Hd(float f, float u) const {                                           // head frame
        Vec2 up = Rot(p.up, -p.headTilt), fw{up.y, -up.x};
        return p.head + fw * (f * b.headR) + up * (u * b.headR);
    }
    std::vector<Vec2> HeadArc(float r, float a0, float a1, int n, Vec2 off = {}) const {
        std::vector<Vec2> pts;
        for (int i = 0; i <= n; ++i) {
            float a = a0 + (a1 - a0) * i / n;
            pts.push_back(Hd(off.x + r * std::cos(a), off.y + r * std::sin(a)));
        }
        return pts;
    }

    void DrawLeg(const art::Leg& leg, bool nearSide) {
        float sh = nearSide ? 0 : 0.16f;
        Color skin = Darker(look.skin, sh), bottom = Darker(look.bottom, sh), shoes = Darker(look.shoes, sh);
        std::vector<Shape> limb = {Cap(leg.hip, leg.knee, b.thighR, b.kneeR),
                                   Cap(leg.knee, leg.ankle, b.kneeR, b.ankleR)};
        pt.Group({Cap(leg.heel, leg.toe, b.shoeR, b.shoeR * 0.95f), Circ(leg.ankle, b.ankleR * 1.05f)}, shoes);
        if (look.bottomKind == Bottom::Skirt) {
            pt.Group(limb, skin);
        } else {
            pt.Group(limb, look.bottomKind == Bottom::Leggings ? bottom : bottom);
            if (look.topKind == Top::Tracksuit && nearSide)
                pt.Line({Lerp2(leg.hip, leg.knee, 0.25f), leg.knee, Lerp2(leg.knee, leg.ankle, 0.85f)},
                        look.accent, 0.014f * b.k);
        }
        // Shoe sole line.
        pt.Line({leg.heel + Vec2(0, -b.shoeR * 0.55f), leg.toe + Vec2(0, -b.shoeR * 0.5f)},
                Darker(shoes, 0.35f), 0.008f * b.k);
    }

    void ArmDraw(const art::Arm& arm, bool nearSide) {
        float sh = nearSide ? 0 : 0.16f;
        Color top = Darker(look.top, sh), skin = Darker(look.skin, sh);
        pt.Group({Circ(arm.hand, b.handR)}, skin);
        bool sleeveToWrist = !look.shortSleeves;
        if (sleeveToWrist) {
            pt.Group({Cap(arm.shoulder, arm.elbow, b.armR * 1.1f, b.armR), Cap(arm.elbow, Lerp2(arm.elbow, arm.hand, 0.8f), b.armR, b.wristR * 1.1f)}, top);
        } else {
            pt.Group({Cap(arm.shoulder, arm.elbow, b.armR * 0.9f, b.armR * 0.85f),
                      Cap(arm.elbow, arm.hand, b.armR * 0.85f, b.wristR)},
                     skin);
            pt.Group({Cap(arm.shoulder, Lerp2(arm.shoulder, arm.elbow, 0.55f), b.armR * 1.15f, b.armR * 1.05f)},
                     top);
        }
        if (look.topKind == Top::Tracksuit && nearSide)
            pt.Line({Lerp2(arm.shoulder, arm.elbow, 0.15f), arm.elbow, Lerp2(arm.elbow, arm.hand, 0.7f)},
                    look.accent, 0.012f * b.k);
    }

    void Briefcase(const art::Arm& arm) {
        Vec2 h = arm.hand;
        float w = 0.26f * b.k, hh = 0.18f * b.k;
        Vec2 tl = h + Vec2(-w * 0.5f, -0.03f * b.k);
        Color leather = H(0x7a4a2a);
        pt.Line({tl + Vec2(w * 0.35f, 0), h + Vec2(0, 0.01f), tl + Vec2(w * 0.65f, 0)}, Darker(leather, 0.3f),
                0.016f * b.k);
        pt.Group({Poly(RoundedBox(tl, tl + Vec2(w, -hh), 0.025f * b.k))}, leather);
        pt.Line({tl + Vec2(0.02f, -hh * 0.3f), tl + Vec2(w - 0.02f, -hh * 0.3f)}, Darker(leather, 0.3f), 0.006f);
        pt.Disc(tl + Vec2(w * 0.5f, -hh * 0.3f), 0.014f * b.k, H(0xd9b25b));
        pt.Group({Circ(h, b.handR)}, look.skin);
    }

    std::vector<Vec2> TorsoPoints() const {
        float wh = b.hipDepth * 0.5f, wc = b.chestDepth * 0.5f, tl = b.torsoLen;
        float belly = look.build > 1.2f ? 0.05f * b.k : 0;
        float hem = -0.07f * b.k;
        if (look.topKind == Top::Suit) hem = -0.12f * b.k;
        if (look.topKind == Top::Raincoat) hem = -0.13f * b.k;
        if (look.topKind == Top::Cardigan) hem = -0.11f * b.k;
        float flare = (look.topKind == Top::Raincoat) ? 0.035f * b.k : 0;
        return Smooth({T(-wh - flare, hem), T(wh + flare, hem), T(wh + belly, tl * 0.35f),
                       T(wc + belly * 0.4f, tl * 0.72f), T(wc * 0.75f, tl + 0.01f), T(0, tl + 0.035f * b.k),
                       T(-wc * 0.85f, tl * 0.96f), T(-wc, tl * 0.6f)},
                      2);
    }

    void Torso() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f;
        // Pelvis in the bottom colour joins the legs under the top.
        Color bottom = look.bottomKind == Bottom::Skirt ? look.top : look.bottom;
        pt.Group({Cap(T(-b.hipDepth * 0.12f, 0.03f), T(b.hipDepth * 0.12f, 0.03f), b.hipDepth * 0.42f,
                      b.hipDepth * 0.42f)},
                 bottom);
        if (look.bottomKind == Bottom::Skirt) {
            float hemY = look.height * 0.37f;
            Vec2 w0 = T(-b.hipDepth * 0.5f, 0.12f), w1 = T(b.hipDepth * 0.5f, 0.12f);
            float swing = 0.03f * p.sway * b.k;
            pt.Group({Poly(Smooth({w0, w1, Vec2(w1.x + 0.11f * b.k + swing, hemY),
                                   Vec2(w0.x - 0.11f * b.k + swing, hemY)},
                                  1))},
                     look.top);
        }
        if (look.topKind == Top::Hoodie)  // hood lying on the back
            pt.Group({Circ(T(-wc * 0.7f, tl - 0.02f), 0.085f * b.k)}, Darker(look.top, 0.08f));
        pt.Group({Poly(TorsoPoints())}, look.top);
        Color line = Darker(look.top, 0.3f);
        float lw = 0.008f * b.k;
        switch (look.topKind) {
            case Top::Suit: {
                // Shirt, tie and lapel.
                pt.c.NewPath();
                pt.c.Polygon({T(wc * 0.55f, tl + 0.01f), T(wc * 0.95f, tl * 0.78f), T(wc * 0.2f, tl * 0.93f)});
                pt.c.Fill(H(0xf7f7f2));
                pt.c.NewPath();
                float sw = 0.02f * p.sway * b.k;
                pt.c.Polygon({T(wc * 0.75f, tl * 0.95f), T(wc * 0.95f + sw, tl * 0.55f),
                              T(wc * 0.85f + sw, tl * 0.45f), T(wc * 0.65f + sw, tl * 0.6f)});
                pt.c.Fill(look.bottomKind == Bottom::Trousers && look.hair == Hair::Puff ? H(0xf7f7f2)
                                                                                          : look.accent);
                pt.Line({T(wc * 0.2f, tl * 0.93f), T(wc * 0.7f, tl * 0.55f), T(wc * 0.85f, -0.1f * b.k)}, line,
                        lw);
                pt.Disc(T(wc * 0.8f, tl * 0.25f), 0.012f * b.k, line);
                break;
            }
            case Top::Hoodie:
                pt.Line({T(wc * 0.1f, tl * 0.1f), T(wc * 0.95f, tl * 0.1f)}, line, lw);
                pt.Line({T(wc * 0.1f, tl * 0.1f), T(wc * 0.25f, tl * 0.4f), T(wc * 1.0f, tl * 0.4f)}, line, lw);
                pt.Line({T(wc * 0.8f, tl * 0.95f), T(wc * 0.9f, tl * 0.62f)}, H(0xf0f0f0), lw * 1.3f);
                break;
            case Top::Cardigan:
                pt.Line({T(wc * 0.7f, tl * 0.98f), T(wc * 0.95f, -0.1f * b.k)}, line, lw);
                for (int i = 0; i < 3; ++i) pt.Disc(T(wc * 0.82f, tl * (0.2f + 0.22f * i)), 0.013f * b.k, H(0xf3e2c0));
                break;
            case Top::Tracksuit:
                pt.Line({T(wc * 0.9f, tl * 0.98f), T(wc * 0.98f, -0.05f * b.k)}, Darker(look.top, 0.25f), lw);
                pt.Line({T(-wc * 0.2f, tl * 0.98f), T(-wc * 0.5f, tl * 0.1f)}, look.accent, 0.014f * b.k);
                break;
            case Top::Raincoat:
                for (int i = 0; i < 3; ++i) pt.Disc(T(wc * 0.75f, tl * (0.05f + 0.25f * i)), 0.014f * b.k, line);
                pt.Line({T(wc * 0.2f, tl * 0.2f), T(wc * 0.6f, tl * 0.2f)}, line, lw);
                break;
            case Top::Sports:
                pt.Line({T(-wc * 0.5f, tl * 0.85f), T(wc * 0.8f, tl * 0.3f)}, Lighter(look.top, 0.45f), lw * 2);
                break;
            case Top::Dress:
                pt.Line({T(-b.hipDepth * 0.5f, 0.12f), T(b.hipDepth * 0.5f, 0.12f)}, Darker(look.top, 0.25f),
                        lw * 2);
                break;
        }
    }

    void BagBehind() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f;
        if (look.bag == Bag::Backpack) {
            Vec2 a = T(-wc - 0.1f * b.k, tl * 0.95f), c = T(-wc + 0.02f, tl * 0.15f);
            pt.Group({Poly(Smooth({a, T(-wc + 0.02f, tl * 0.98f), c, T(-wc - 0.11f * b.k, tl * 0.12f)}, 2))},
                     look.accent);
        }
    }

    void BagFront() {
        float tl = b.torsoLen, wc = b.chestDepth * 0.5f, wh = b.hipDepth * 0.5f;
        if (look.bag == Bag::Shoulder) {
            pt.Line({T(wc * 0.6f, tl * 0.98f), T(-wh * 0.9f, tl * 0.05f)}, Darker(look.accent, 0.3f), 0.016f * b.k);
            Vec2 c = T(-wh * 1.0f, -0.01f);
            pt.Group({Poly(Smooth({c + Vec2(-0.09f, 0.07f) * b.k, c + Vec2(0.07f, 0.07f) * b.k,
                                   c + Vec2(0.08f, -0.07f) * b.k, c + Vec2(-0.1f, -0.07f) * b.k},
                                  2))},
                     look.accent);
        } else if (look.bag == Bag::Tote) {
            Vec2 c = T(-wh * 0.7f, 0.02f);
            pt.Line({T(-wc * 0.3f, tl * 0.98f), c + Vec2(-0.04f, 0.09f) * b.k}, Darker(look.accent, 0.4f),
                    0.014f * b.k);
            pt.Group({Poly(Smooth({c + Vec2(-0.1f, 0.09f) * b.k, c + Vec2(0.06f, 0.09f) * b.k,
                                   c + Vec2(0.08f, -0.1f) * b.k, c + Vec2(-0.12f, -0.1f) * b.k},
                                  1))},
                     look.accent);
        } else if (look.bag == Bag::Backpack) {
            pt.Line({T(wc * 0.4f, tl * 0.98f), T(wc * 0.1f, tl * 0.3f)}, Darker(look.accent, 0.3f), 0.02f * b.k);
        }
    }

    void HairBehind() {
        Color hc = look.hairColor;
        if (look.hair == Hair::Long)
            pt.Group({Poly(Smooth({Hd(-0.9f, 0.6f), Hd(0.2f, 0.9f), Hd(-0.2f, -1.6f), Hd(-1.25f, -1.9f),
                                   Hd(-1.2f, -0.6f)},
                                  2))},
                     hc);
        if (look.hair == Hair::Ponytail) {
            float s = 0.35f * p.sway;
            Vec2 root = Hd(-0.85f, 0.45f);
            Vec2 tip = root + Rot(Vec2(-0.9f, -0.9f), s) * b.headR;
            pt.Group({Cap(root, Lerp2(root, tip, 0.5f) + Vec2(0, 0.02f), b.headR * 0.3f, b.headR * 0.26f),
                      Cap(Lerp2(root, tip, 0.5f) + Vec2(0, 0.02f), tip, b.headR * 0.26f, b.headR * 0.1f)},
                     hc);
        }
        if (look.hair == Hair::Puff) pt.Group({Circ(Hd(-0.55f, 0.75f), b.headR * 0.72f)}, hc);
    }

    void Head() {
        Color skin = look.skin, hc = look.hairColor;
        float R = b.headR;
        // Neck, head, ear and nose share one outline.
        pt.Group({Cap(p.neckBase - p.up * 0.02f, Hd(-0.1f, -0.7f), b.armR * 1.05f, b.armR), Circ(p.head, R),
                  Circ(Hd(0.93f, -0.08f), R * 0.17f), Circ(Hd(0.55f, -0.62f), R * 0.35f)},
                 skin, 0.1f);
        // Hair over the top and back of the head.
        auto cover = [&](float a0, float a1, float r, std::vector<Vec2> inner) {
            std::vector<Vec2> pts = HeadArc(r, a0, a1, 10, {-0.03f, 0.04f});
            for (Vec2 q : inner) pts.push_back(q);
            pt.Group({Poly(Smooth(pts, 1))}, hc, 0.12f);
        };
        switch (look.hair) {
            case Hair::Short:
            case Hair::Ponytail:
                cover(0.35f, 3.6f, 1.08f, {Hd(-0.75f, -0.35f), Hd(-0.3f, 0.1f), Hd(0.3f, 0.45f), Hd(0.8f, 0.5f)});
                break;
            case Hair::Long:
                cover(0.3f, 3.9f, 1.1f, {Hd(-0.6f, -0.6f), Hd(-0.2f, 0.2f), Hd(0.5f, 0.5f), Hd(0.85f, 0.45f)});
                break;
            case Hair::Puff:
                cover(0.4f, 3.7f, 1.07f, {Hd(-0.7f, -0.4f), Hd(-0.25f, 0.2f), Hd(0.35f, 0.5f), Hd(0.8f, 0.55f)});
                break;
            case Hair::Fringe:
                cover(2.2f, 3.75f, 1.06f, {Hd(-0.7f, -0.45f), Hd(-0.45f, 0.1f), Hd(-0.55f, 0.55f)});
                break;
            case Hair::Bun:
                break;
        }
        if (look.beard)
            pt.Group({Poly(Smooth({Hd(-0.35f, -0.45f), Hd(0.0f, -0.62f), Hd(0.45f, -0.62f), Hd(0.92f, -0.5f),
                                   Hd(0.85f, -0.8f), Hd(0.4f, -1.08f), Hd(-0.15f, -0.95f)},
                                  2))},
                     look.hairColor, 0.1f);
        // Ear.
        pt.Group({Circ(Hd(-0.12f, -0.12f), R * 0.2f)}, Darker(skin, 0.05f), 0.05f);
        // Face.
        Color eye = H(0x1d1d24);
        pt.c.NewPath();
        pt.c.Ellipse(Hd(0.52f, 0.05f).x, Hd(0.52f, 0.05f).y, R * 0.085f, R * 0.12f);
        pt.c.Fill(eye);
        pt.Disc(Hd(0.55f, 0.1f), R * 0.03f, Color::White());
        pt.Line({Hd(0.35f, 0.3f), Hd(0.7f, 0.32f)}, Darker(hc, 0.1f), R * 0.07f);
        pt.Line({Hd(0.55f, -0.45f), Hd(0.75f, -0.42f)}, Darker(skin, 0.45f), R * 0.06f);
        pt.c.NewPath();
        pt.c.Circle(Hd(0.32f, -0.25f).x, Hd(0.32f, -0.25f).y, R * 0.16f);
        pt.c.Fill(WithAlpha(H(0xff7a7a), 0.3f));
        // Headwear.
        switch (look.hat) {
            case Hat::Cap:
                pt.Group({Poly(Smooth(HeadArc(1.1f, 0.05f, 3.3f, 10, {-0.02f, 0.1f}), 1))}, look.accent);
                pt.Group({Cap(Hd(0.4f, 0.45f), Hd(1.5f, 0.32f), R * 0.12f, R * 0.1f)}, Darker(look.accent, 0.1f));
                break;
            case Hat::FlatCap:
                pt.Group({Poly(Smooth({Hd(-1.1f, 0.3f), Hd(-0.8f, 0.95f), Hd(0.1f, 1.2f), Hd(0.9f, 0.9f),
                                       Hd(1.35f, 0.45f), Hd(0.9f, 0.35f)},
                                      2))},
                         look.accent);
                break;
            case Hat::Headband:
                pt.Group({Poly(Smooth({Hd(-1.05f, 0.25f), Hd(-0.95f, 0.55f), Hd(0.95f, 0.62f), Hd(1.0f, 0.32f)}, 1))},
                         look.accent, 0.08f);
                break;
            case Hat::None:
                break;
        }
        if (look.headphones) {
            std::vector<Vec2> band = HeadArc(1.16f, 0.2f, 1.9f, 10, {-0.1f, 0.0f});
            pt.Line(band, Darker(look.accent, 0.45f), R * 0.16f);
            pt.Line(band, look.accent, R * 0.09f);
            pt.Group({Circ(Hd(-0.18f, -0.08f), R * 0.27f)}, look.accent);
        }
    }

    void All() {
        ArmDraw(p.farArm, false);
        HairBehind();
        BagBehind();
        DrawLeg(p.farLeg, false);
        DrawLeg(p.nearLeg, true);
        Torso();
        BagFront();
        Head();
        if (look.bag == Bag::Briefcase) {
            ArmDraw(p.nearArm, true);
            Briefcase(p.nearArm);
        } else {
            ArmDraw(p.nearArm, true);
        }
    }
};

struct Box {
    float x0, y0, x1, y1;  // world, relative to the pivot
};

engine::Image Render(const Look& look, const Body& body, const Pose& pose, const Box& box, float ppu, int w,
                     int h) {
    Canvas canvas(w, h);
    canvas.Translate(-box.x0 * ppu, box.y1 * ppu);
    canvas.Scale(ppu, -ppu);
    // Thin outline that stays about one device pixel or more at small sizes.
    Painter painter{canvas, std::max(0.011f * body.k, 1.1f / ppu)};
    Drawer d{look, body, pose, painter};
    d.All();
    return canvas.ToImage();
}

// --- Outline tracing ---

float AlphaF(const engine::Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.Pixel(x, y)[3] / 255.0f;
}

float PointSegDist(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float l2 = ab.SqrLength();
    float t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0;
    return (p - (a + ab * t)).Length();
}

void Simplify(const std::vector<Vec2>& pts, int i0, int i1, float tol, std::vector<int>& keep) {
    if (i1 <= i0 + 1) return;
    float best = -1;
    int bi = -1;
    for (int i = i0 + 1; i < i1; ++i) {
        float d = PointSegDist(pts[i], pts[i0], pts[i1]);
        if (d > best) {
            best = d;
            bi = i;
        }
    }
    if (best > tol) {
        Simplify(pts, i0, bi, tol, keep);
        keep.push_back(bi);
        Simplify(pts, bi, i1, tol, keep);
    }
}

// Outer contour of the coverage at alpha 0.5 (marching squares on the pixel
// centres), simplified, in world units; counter-clockwise.
std::vector<Vec2> TraceOutline(const engine::Image& img, const Box& box, float ppu) {
    const int W = img.width, Hh = img.height, GW = W + 2;
    auto key = [&](int i, int j, int vertical) { return (std::int64_t((j + 1)) * GW + (i + 1)) * 2 + vertical; };
    std::unordered_map<std::int64_t, std::array<std::int64_t, 2>> adj;
    std::unordered_map<std::int64_t, Vec2> pos;
    auto link = [&](std::int64_t a, std::int64_t b) {
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            auto it = adj.find(x);
            if (it == adj.end())
                adj[x] = {y, -1};
            else
                it->second[1] = y;
        }
    };
    const float thr = 0.5f;
    for (int j = -1; j < Hh; ++j) {
        for (int i = -1; i < W; ++i) {
            float a = AlphaF(img, i, j), bb = AlphaF(img, i + 1, j), c = AlphaF(img, i + 1, j + 1),
                  d = AlphaF(img, i, j + 1);
            int cs = (a >= thr) | ((bb >= thr) << 1) | ((c >= thr) << 2) | ((d >= thr) << 3);
            if (cs == 0 || cs == 15) continue;
            std::int64_t eT = key(i, j, 0), eR = key(i + 1, j, 1), eB = key(i, j + 1, 0), eL = key(i, j, 1);
            auto put = [&](std::int64_t e, float v0, float v1, Vec2 p0, Vec2 dir) {
                if (pos.count(e)) return;
                float t = (thr - v0) / (v1 - v0);
                pos[e] = p0 + dir * t;
            };
            Vec2 p00{i + 0.5f, j + 0.5f};
            if ((a >= thr) != (bb >= thr)) put(eT, a, bb, p00, {1, 0});
            if ((bb >= thr) != (c >= thr)) put(eR, bb, c, p00 + Vec2(1, 0), {0, 1});
            if ((d >= thr) != (c >= thr)) put(eB, d, c, p00 + Vec2(0, 1), {1, 0});
            if ((a >= thr) != (d >= thr)) put(eL, a, d, p00, {0, 1});
            bool centre = (a + bb + c + d) * 0.25f >= thr;
            switch (cs) {
                case 1: case 14: link(eT, eL); break;
                case 2: case 13: link(eT, eR); break;
                case 4: case 11: link(eR, eB); break;
                case 8: case 7: link(eB, eL); break;
                case 3: case 12: link(eL, eR); break;
                case 6: case 9: link(eT, eB); break;
                case 5:
                    if (centre) { link(eT, eR); link(eB, eL); } else { link(eT, eL); link(eR, eB); }
                    break;
                case 10:
                    if (centre) { link(eT, eL); link(eR, eB); } else { link(eT, eR); link(eB, eL); }
                    break;
            }
        }
    }
    // Walk the loops; keep the one enclosing the most area.
    std::unordered_map<std::int64_t, bool> seen;
    std::vector<Vec2> best;
    float bestArea = 0;
    for (auto& [start, nb] : adj) {
        if (seen[start]) continue;
        std::vector<Vec2> loop;
        std::int64_t prev = -1, cur = start;
        while (cur >= 0 && !seen[cur]) {
            seen[cur] = true;
            loop.push_back(pos[cur]);
            const auto& n = adj[cur];
            std::int64_t next = (n[0] != prev) ? n[0] : n[1];
            if (next == prev && n[1] >= 0 && n[0] != n[1]) next = n[1];
            prev = cur;
            cur = next;
        }
        float area = std::fabs(engine::SignedArea(loop));
        if (area > bestArea) {
            bestArea = area;
            best = std::move(loop);
        }
    }
    if (best.size() < 3) return {};
    // Pixel coordinates -> world.
    for (Vec2& q : best) q = {box.x0 + q.x / ppu, box.y1 - q.y / ppu};
    if (engine::SignedArea(best) < 0) std::reverse(best.begin(), best.end());
    // Simplify the closed loop: split at the point farthest from the first.
    int n = int(best.size());
    int far = 0;
    float fd = -1;
    for (int i = 0; i < n; ++i) {
        float d = (best[i] - best[0]).Length();
        if (d > fd) {
            fd = d;
            far = i;
        }
    }
    std::vector<Vec2> closed = best;
    closed.push_back(best[0]);
    std::vector<int> keep = {0};
    float tol = 0.8f / ppu;
    Simplify(closed, 0, far, tol, keep);
    keep.push_back(far);
    Simplify(closed, far, n, tol, keep);
    std::vector<Vec2> out;
    for (int i : keep) out.push_back(closed[i]);
    return out;
}

bool PointInPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float SegSegDist(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    Vec2 r = b - a, s = d - c;
    float den = Cross(r, s);
    if (std::fabs(den) > 1e-12f) {
        float t = Cross(c - a, s) / den, u = Cross(c - a, r) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return 0;
    }
    return std::min({PointSegDist(a, c, d), PointSegDist(b, c, d), PointSegDist(c, a, b), PointSegDist(d, a, b)});
}

Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Box CoverageBox(const engine::Image& img, const Box& box, float ppu) {
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.Pixel(x, y)[3] > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return {0, 0, 0, 0};
    return {box.x0 + minX / ppu, box.y1 - (maxY + 1) / ppu, box.x0 + (maxX + 1) / ppu, box.y1 - minY / ppu};
}

}  // namespace

// --- Public ---

int WalkerCount() { return int(Looks().size()); }

bool BallClearsOutline(const std::vector<Vec2>& outline, float ballX, float centreY, float r) {
    if (outline.size() < 3) return true;
    Vec2 top{ballX, centreY}, bottom{ballX, centreY - 20};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        if (SegSegDist(a, b, bottom, top) < r) return false;
    }
    return !PointInPolygon(outline, top);
}

namespace {
// Whether the outline has a part on the vertical segment x, y0..y1.
bool OutlineCrossesColumn(const std::vector<Vec2>& outline, float x, float y0, float y1) {
    if (outline.size() < 3) return false;
    const Vec2 lo{x, y0}, hi{x, y1};
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (SegSegDist(outline[i], outline[(i + 1) % outline.size()], lo, hi) < 1e-6f) return true;
    return PointInPolygon(outline, hi);
}

// Per frame: the widest run of ball centres (local x) at which a ball of
// `ballRadius` rising straight up to `zOffset` stays clear, not right under
// a lifted foot, with the walker drawn above it (under the body), ended on
// both sides by the walker at about the ball's height (a leg or a foot, not
// the air beside a raised foot): the leg gap. An empty run (b < a) when there is none.
std::vector<std::pair<float, float>> GapRuns(const std::vector<std::vector<Vec2>>& outlines, float ballRadius,
                                             float zOffset) {
    const float step = 0.0025f, span = 0.8f;
    const int n = int(2 * span / step) + 1;
    std::vector<std::pair<float, float>> runs;
    for (const auto& outline : outlines) {
        std::vector<char> clear(n), under(n);
        for (int i = 0; i < n; ++i) {
            const float x = -span + i * step;
            clear[i] = BallClearsOutline(outline, x, zOffset, ballRadius) &&
                       !OutlineCrossesColumn(outline, x, zOffset, zOffset + ballRadius + kLiftedFootSlack);
            under[i] = OutlineCrossesColumn(outline, x, zOffset, zOffset + kBetweenLegsReach);
        }
        std::pair<float, float> bestRun{0, -1};
        int i = 0;
        while (i < n) {
            while (i < n && !clear[i]) ++i;
            const int s = i;
            bool covered = true;
            for (; i < n && clear[i]; ++i)
                if (!under[i]) covered = false;
            if (s == 0 || i >= n || !covered) continue;  // open to a side, or beside the walker
            const float a = -span + s * step, b = -span + (i - 1) * step;
            if (b - a > bestRun.second - bestRun.first) bestRun = {a, b};
        }
        runs.push_back(bestRun);
    }
    return runs;
}
}  // namespace

std::vector<FrameWindow> ComputeFrameWindows(const std::vector<std::vector<Vec2>>& outlines, float ballRadius,
                                             float zOffset) {
    std::vector<FrameWindow> windows;
    for (auto [a, b] : GapRuns(outlines, ballRadius, zOffset)) {
        FrameWindow w;
        if (b >= a) {
            w.centreX = 0.5f * (a + b);
            w.halfWidth = 0.5f * (b - a);
        }
        windows.push_back(w);
    }
    return windows;
}

WalkerArt MakeWalker(int index, float pixelsPerUnit) {
    const auto& looks = Looks();
    index = ((index % int(looks.size())) + int(looks.size())) % int(looks.size());
    const Look& look = looks[index];
    const Body body = MakeBody(look);
    const int walkCount = look.run ? 10 : 12;
    const int stumbleCount = 6;

    std::vector<Pose> walk, stumble;
    // Runners start half a frame in so that one frame of each step shows the
    // legs passing.
    const float phase0 = look.run ? 0.5f / walkCount : 0.0f;
    for (int i = 0; i < walkCount; ++i) walk.push_back(WalkPose(phase0 + float(i) / walkCount, look, body));
    for (int i = 0; i < stumbleCount; ++i) stumble.push_back(StumblePose(float(i) / (stumbleCount - 1), look, body));

    WalkerArt art;
    art.pixelsPerUnit = pixelsPerUnit;
    art.description = look.description;
    art.height = look.height;
    art.designBallRadius = kDesignBallRadius;

    // Trace at a fixed resolution in a generous box; the union of coverage
    // gives the tight box of the final pictures.
    Box wide{-1.0f, -0.2f, 1.0f, look.height + 0.45f};
    int tw = int(std::ceil((wide.x1 - wide.x0) * kTracePpu)), th = int(std::ceil((wide.y1 - wide.y0) * kTracePpu));
    wide.x1 = wide.x0 + tw / kTracePpu;
    wide.y0 = wide.y1 - th / kTracePpu;
    Box cover{0, 0, 0, 0};
    for (const Pose& p : walk) {
        engine::Image img = Render(look, body, p, wide, kTracePpu, tw, th);
        art.outlines.push_back(TraceOutline(img, wide, kTracePpu));
        cover = Union(cover, CoverageBox(img, wide, kTracePpu));
    }
    for (const Pose& p : stumble) cover = Union(cover, CoverageBox(Render(look, body, p, wide, kTracePpu, tw, th), wide, kTracePpu));

    // Final pictures: the covered box plus a margin, feet line at the pivot.
    const float margin = 0.03f;
    Box box{cover.x0 - margin, std::min(cover.y0, 0.0f) - margin, cover.x1 + margin, cover.y1 + margin};
    int w = std::max(1, int(std::ceil((box.x1 - box.x0) * pixelsPerUnit)));
    int h = std::max(1, int(std::ceil((box.y1 - box.y0) * pixelsPerUnit)));
    box.x1 = box.x0 + w / pixelsPerUnit;
    box.y1 = box.y0 + h / pixelsPerUnit;
    art.pivot = {-box.x0 / (box.x1 - box.x0), -box.y0 / (box.y1 - box.y0)};
    for (const Pose& p : walk) art.walkFrames.push_back(Render(look, body, p, box, pixelsPerUnit, w, h));
    for (const Pose& p : stumble) art.stumbleFrames.push_back(Render(look, body, p, box, pixelsPerUnit, w, h));

    // The leg gap of every walk frame at the depth line.
    art.depthLine = kDepthLine;
    art.frameWindows = ComputeFrameWindows(art.outlines, kDesignBallRadius + kWindowMargin, kDepthLine);
    return art;
}

float ImageAlphaAt(const WalkerArt& art, const engine::Image& image, Vec2 p) {
    if (image.Empty() || art.pixelsPerUnit <= 0) return 0;
    float ppu = art.pixelsPerUnit;
    float px = p.x * ppu + art.pivot.x * image.width - 0.5f;
    float py = (1 - art.pivot.y) * image.height - p.y * ppu - 0.5f;
    int x0 = int(std::floor(px)), y0 = int(std::floor(py));
    float fx = px - x0, fy = py - y0;
    float a00 = AlphaF(image, x0, y0), a10 = AlphaF(image, x0 + 1, y0), a01 = AlphaF(image, x0, y0 + 1),
          a11 = AlphaF(image, x0 + 1, y0 + 1);
    return (a00 * (1 - fx) + a10 * fx) * (1 - fy) + (a01 * (1 - fx) + a11 * fx) * fy;
}

bool FrameOpaqueAt(const WalkerArt& art, int frame, Vec2 p) {
    if (frame < 0 || frame >= int(art.walkFrames.size())) return false;
    return ImageAlphaAt(art, art.walkFrames[frame], p) >= 0.5f;
}

engine::Image WalkerContactSheet(const WalkerArt& art) {
    if (art.walkFrames.empty()) return {};
    const engine::Image& f0 = art.walkFrames[0];
    int fw = f0.width, fh = f0.height, pad = 6;
    int cols = int(std::max(art.walkFrames.size(), art.stumbleFrames.size()));
    Canvas c(cols * (fw + pad) + pad, 3 * (fh + pad) + pad);
    c.Clear(H(0xc9c2b6));
    float ppu = art.pixelsPerUnit;
    for (std::size_t i = 0; i < art.walkFrames.size(); ++i) {
        float x = pad + float(i) * (fw + pad);
        c.DrawImage(art.walkFrames[i], x, pad, fw, fh);
        float y = 2 * pad + fh;
        c.DrawImage(art.walkFrames[i], x, y, fw, fh, 0.55f);
        // World (local) -> sheet pixels for this cell.
        float ox = x + art.pivot.x * fw, oy = y + (1 - art.pivot.y) * fh;
        auto P = [&](Vec2 q) { return Vec2(ox + q.x * ppu, oy - q.y * ppu); };
        if (i < art.outlines.size()) {
            std::vector<Vec2> pts;
            for (Vec2 q : art.outlines[i]) pts.push_back(P(q));
            c.NewPath();
            c.Polygon(pts);
            c.Stroke(Color::Red(), 1.0f);
        }
        // Feet line, marker and the design ball at both window ends.
        c.NewPath();
        c.MoveTo(x, oy);
        c.LineTo(x + fw, oy);
        c.Stroke(WithAlpha(Color::Black(), 0.3f), 1.0f);
        // The design ball at both ends of the frame's leg gap (blue), or a
        // grey ball under the hips when the legs are closed.
        const FrameWindow gap = i < art.frameWindows.size() ? art.frameWindows[i] : FrameWindow{};
        const bool open = gap.halfWidth >= 0;
        const Color ballCol = open ? H(0x1d7bff) : H(0x777777);
        for (float dx : open ? std::vector<float>{-gap.halfWidth, gap.halfWidth} : std::vector<float>{0}) {
            Vec2 cpt = P({gap.centreX + dx, art.depthLine});
            c.NewPath();
            c.Circle(cpt.x, cpt.y, art.designBallRadius * ppu);
            c.Stroke(WithAlpha(ballCol, 0.8f), 1.0f);
        }
        Vec2 m = P({gap.centreX, 0});
        c.NewPath();
        c.Circle(m.x, m.y, 2.5f);
        c.Fill(open ? H(0x3cc46b) : H(0x333333));
    }
    for (std::size_t i = 0; i < art.stumbleFrames.size(); ++i)
        c.DrawImage(art.stumbleFrames[i], pad + float(i) * (fw + pad), 3 * pad + 2 * fh, fw, fh);
    return c.ToImage();
}

}  // namespace art
